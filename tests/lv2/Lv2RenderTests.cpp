// The LV2 build renders exactly what the VST build renders: the same file through lv2file (and ffmpeg's lv2
// filter) and through merlow-render with the VST library, compared sample for sample with the latency kept
// in both. The LV2 side gets display values; merlow-render gets the normalised values they map to, or the
// host texts of toggles and enumerations. Runs the real programs, so it is built only without sanitizers
// (an instrumented library cannot be loaded into them).
#include "lv2/Lv2Ports.h"
#include "limiter/LimiterParameters.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace merlow::lv2;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// Decoded audio held in memory, so a result outlives the file it came from and later cases can
// write over that file. Zero channels is the state of a file that could not be opened.
struct CAudio
{
    int channels = 0;
    int rate = 0;
    std::vector<float> samples; // interleaved
    // The check on channels avoids a division by zero for a file that was not read. 144000 samples
    // in two channels are 72000 frames.
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Returns an empty CAudio when the file cannot be opened, without failing the test here; callers
// notice through the channel and frame counts they compare.
CAudio readFile(const fs::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    CAudio audio;
    if (!file)
        return audio;
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    return audio;
}

// Music-like material that the limiter has to work on: two detuned tones with +4 dBFS peaks, a low note and
// a burst of clicks, different in each channel.
void writeMaterial(const fs::path& path, int channels, int rate, double seconds)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed assertion returns from this function only, so the calling test carries on and reads
    // a file that is not there.
    ASSERT_NE(file, nullptr);
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const double t = static_cast<double>(i) / rate;
            // Swells between 0 and 1 about every 1.43 s, so the limiter has to both engage and
            // release. Adding ch shifts the right channel by one radian.
            const double envelope = 0.5 + 0.5 * std::sin(2.0 * kPi * 0.7 * t + ch);
            double v = envelope * (0.9 * std::sin(2.0 * kPi * (441.0 + 3.0 * ch) * t) +
                                   0.7 * std::sin(2.0 * kPi * 1203.0 * t)) +
                       0.3 * std::sin(2.0 * kPi * 55.0 * t);
            // Eight frames of click three times a second: at 48 kHz they start at frames 0, 16000,
            // 32000 and so on. At frame 0 the sines are all zero, so the click alone makes the
            // first input sample nonzero (1.4 left, -1.2 right), which the latency check on the
            // default render relies on.
            if (i % static_cast<size_t>(rate / 3) < 8)
                v += ch ? -1.2 : 1.4;
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)] = static_cast<float>(v);
        }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

struct CSetting
{
    // The display value is in the port's unit, as a host would set it; the VST path converts it
    // before use.
    int parameter;
    float display;
};

class Lv2Render : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's in place, so the string must be modifiable
        // and is copied to folder only afterwards.
        std::string pattern = (fs::temp_directory_path() / "merlow-lv2render-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // LV2 hosts search the folders that contain bundles, hence the parent of the bundle. The
        // variables set here are inherited by the programs that run() starts, and the final 1
        // replaces values already in the environment.
        setenv("LV2_PATH", fs::path(MERLOW_LV2_BUNDLE).parent_path().c_str(), 1);
        // merlow-render keeps its settings and presets in a folder of this test's own.
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Waits for the command, so its output file is complete when the caller reads it. A nonzero
    // exit is a test failure, but the assertion leaves only this function and the caller still
    // goes on to readFile.
    static void run(const std::string& command)
    {
        ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    }

    // Through the VST build: normalised values for numbers, host texts for toggles and enumerations.
    CAudio renderVst(const fs::path& input, int channels, const std::vector<CSetting>& settings)
    {
        const fs::path output = folder / "vst.wav";
        std::string command = std::string(MERLOW_RENDER) + " --quiet --keep-latency --plugin " +
                              (channels == 1 ? MERLOW_VST_MONO : MERLOW_VST_STEREO);
        for (const CSetting& s : settings)
        {
            const char* name = kLimiterParameterTable[s.parameter].name;
            char value[64];
            if (controlPort(s.parameter).kind == EControlKind::kContinuous)
            {
                // Nine significant digits are enough for a float to survive the trip through text
                // unchanged; fewer could give the two builds slightly different settings and break
                // the exact comparison.
                std::snprintf(value, sizeof(value), "%.9g",
                              static_cast<double>(toNormalised(s.parameter, s.display)));
                command += std::string(" --set-normalised '") + name + "=" + value + "'";
            }
            else
            {
                command += std::string(" --set '") + name + "=" + entryText(s.parameter, s.display) + "'";
            }
        }
        run(command + " " + input.string() + " " + output.string());
        return readFile(output);
    }

    CAudio renderLv2File(const fs::path& input, int channels, const std::vector<CSetting>& settings)
    {
        const fs::path output = folder / "lv2file.wav";
        std::string command =
            "lv2file --ignore-clipping -b 1000 -i " + input.string() + " -o " + output.string();
        for (const CSetting& s : settings)
            command += " -p " + std::string(controlPort(s.parameter).symbol) + ":" + number(s.display);
        run(command + " " + (channels == 1 ? kPluginUriMono : kPluginUriStereo));
        return readFile(output);
    }

    CAudio renderFfmpeg(const fs::path& input, int channels, const std::vector<CSetting>& settings)
    {
        const fs::path output = folder / "ffmpeg.wav";
        std::string uri = channels == 1 ? kPluginUriMono : kPluginUriStereo;
        std::string escaped;
        // A colon separates options in an ffmpeg filter, so those in the URI are escaped twice:
        // the literal yields two backslashes and a colon, the filtergraph parser removes one
        // backslash and the option parser the other. The shell's single quotes keep both until
        // then.
        for (char c : uri)
            escaped += c == ':' ? std::string("\\\\:") : std::string(1, c);
        std::string filter = "lv2=p=" + escaped;
        // The first setting opens the controls option with ":c=" and later ones are joined by "|",
        // so an empty list leaves the option out.
        for (size_t i = 0; i < settings.size(); ++i)
            filter += (i ? "|" : ":c=") + std::string(controlPort(settings[i].parameter).symbol) + "=" +
                      number(settings[i].display);
        // Float output keeps the filter's samples as they are; an integer format would round them
        // and the exact comparison would fail.
        run("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + input.string() + " -af '" + filter +
            "' -c:a pcm_f32le " + output.string());
        return readFile(output);
    }

    static std::string number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
        return text;
    }

    // The host text that merlow-render takes for an entry (the labels of the bundle's scale points).
    static std::string entryText(int parameter, float display)
    {
        // Truncates where the port takes the nearest entry: 1.6 would be entry 1 here but 2 there.
        // Settings for toggles and enumerations must therefore be whole entry numbers.
        const int k = static_cast<int>(display);
        switch (parameter)
        {
        case kDitherMode:
            return k == 0 ? "24" : k == 2 ? "16" : "None";
        case kDitherType:
            return k == 0 ? "TPDF" : "Type " + std::to_string(k);
        default:
            return k ? "In" : "Out";
        }
    }

    // The first render must have exactly the expected frames; the second may be longer, and its
    // extra tail is ignored. These assertions also keep the loop's index within both vectors.
    static void expectSame(const CAudio& lv2, const CAudio& vst, size_t frames, const char* what)
    {
        ASSERT_EQ(lv2.channels, vst.channels) << what;
        ASSERT_EQ(lv2.frames(), frames) << what;
        ASSERT_GE(vst.frames(), frames) << what;
        size_t differing = 0, first = 0;
        // There is no tolerance. The post-increment counts each difference but stores only the
        // first index, which is interleaved: in stereo, sample 2001 is frame 1000 of the right
        // channel.
        for (size_t i = 0; i < lv2.samples.size(); ++i)
            if (lv2.samples[i] != vst.samples[i] && differing++ == 0)
                first = i;
        EXPECT_EQ(differing, 0u) << what << ": first at sample " << first;
    }

    fs::path folder;
};

TEST_F(Lv2Render, Lv2FileRendersWhatTheVstBuildRendersLatencyIncluded)
{
    struct Case
    {
        const char* what;
        int channels;
        int rate;
        std::vector<CSetting> settings;
    };
    // The dithered cases can match only if both builds produce the same dither sequence, not
    // merely similar noise.
    const std::vector<Case> cases = {
        {"stereo, 48 kHz, defaults", 2, 48000, {}},
        {"stereo, 44.1 kHz, every number and switch",
         2,
         44100,
         {{kInputGain, 6.5f},
          {kAttack, 0.3f},
          {kRelease, 120.0f},
          {kSoftKnee, 2.5f},
          {kEnhance, 40.0f},
          {kOutputGain, -1.5f},
          {kAutoGain, 0.0f},
          {kSafeMode, 0.0f},
          {kMeterMode, 1.0f},
          {kAutoComp, 1.0f},
          {kDitherMode, 2.0f},
          {kDitherType, 3.0f},
          {kDitherDepth, 70.0f}}},
        {"mono, 96 kHz", 1, 96000, {{kInputGain, 9.0f}, {kRelease, 5.0f}, {kDitherMode, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path input = folder / "in.wav";
        writeMaterial(input, c.channels, c.rate, 1.5);
        const size_t frames = readFile(input).frames();
        const CAudio lv2 = renderLv2File(input, c.channels, c.settings);
        const CAudio vst = renderVst(input, c.channels, c.settings);
        expectSame(lv2, vst, frames, c.what);

        // The latency is in the output: without dither the first samples are silence.
        const size_t latency = 104 * static_cast<size_t>(c.rate > 50000 ? 2 : 1);
        if (c.settings.empty())
        {
            // Latency counts frames, so it is multiplied by the channels: 104 frames of stereo are
            // 208 silent samples, and index 208 is the left channel's opening click.
            for (size_t i = 0; i < latency * static_cast<size_t>(c.channels); ++i)
                ASSERT_EQ(lv2.samples[i], 0.0f) << i;
            EXPECT_NE(lv2.samples[latency * static_cast<size_t>(c.channels)], 0.0f);
        }
    }
}

// Guards against a comparison that agrees only because settings were ignored: one setting has to
// change the output by a known amount.
TEST_F(Lv2Render, SettingsReachThePlugIn)
{
    const fs::path input = folder / "in.wav";
    writeMaterial(input, 2, 48000, 0.5);
    const CAudio defaults = renderLv2File(input, 2, {});
    const CAudio quieter = renderLv2File(input, 2, {{kOutputGain, -6.0f}});
    ASSERT_EQ(defaults.samples.size(), quieter.samples.size());
    float peakDefaults = 0.0f, peakQuieter = 0.0f;
    for (size_t i = 0; i < defaults.samples.size(); ++i)
    {
        peakDefaults = std::max(peakDefaults, std::fabs(defaults.samples[i]));
        peakQuieter = std::max(peakQuieter, std::fabs(quieter.samples[i]));
    }
    // -6 dB is a peak ratio of about 0.501; the tolerance admits roughly 0.498 to 0.504.
    EXPECT_NEAR(20.0 * std::log10(peakQuieter / peakDefaults), -6.0, 0.05);
}

TEST_F(Lv2Render, FfmpegsLv2FilterRendersWhatLv2FileRenders)
{
    const std::vector<CSetting> settings = {
        {kInputGain, 4.0f}, {kAttack, 0.8f}, {kEnhance, 25.0f}, {kAutoComp, 1.0f}, {kDitherMode, 0.0f}};
    for (int channels : {2, 1})
    {
        const fs::path input = folder / "in.wav";
        writeMaterial(input, channels, 48000, 1.0);
        const CAudio lv2 = renderLv2File(input, channels, settings);
        const CAudio ffmpeg = renderFfmpeg(input, channels, settings);
        // Here lv2file's render is the reference, in the place of the VST one, so ffmpeg must
        // return exactly as many frames as lv2file did.
        expectSame(ffmpeg, lv2, lv2.frames(), channels == 2 ? "stereo" : "mono");
    }
}

} // namespace
