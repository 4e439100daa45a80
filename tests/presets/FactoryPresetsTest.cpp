// The factory presets keep the promises of their names, through the binary interface and measured as
// merlow-render measures (libebur128: BS.1770 true peak and integrated loudness; the gain-reduction meter).
// Each preset file is loaded as a host restores a preset (effSetChunk) and renders two loud mixes. The
// figures are printed, one line per preset and mix, for the record:
//     ctest --test-dir build -R FactoryPresets -V
#include "CTestHost.h"
#include "host/DemoSignal.h"
#include "host/LevelAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = merlow::render::kDemoSampleRate;
constexpr int kBlock = 512;
constexpr int kGainReductionMeter = 8;

std::vector<char> readPreset(const std::string& name)
{
    std::ifstream in(std::string(MERLOW_FACTORY_PRESETS) + "/" + name + ".vpt", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Loud band-limited noise in bursts, each channel its own: every inter-sample peak a limiter can meet in
// mastered music, none of it above 0.42 of the rate. Peaks of +6 dBFS, like the demo mix.
std::vector<float> noiseMix(double seconds)
{
    const size_t frames = size_t(seconds * kRate);
    constexpr int kTaps = 101;
    constexpr double kCutoff = 0.42 / 2; // of the rate, as a fraction of the sampling frequency
    std::vector<double> taps(kTaps);
    for (int i = 0; i < kTaps; ++i)
    {
        const double x = i - (kTaps - 1) / 2.0;
        const double sinc = x == 0 ? 2 * kCutoff : std::sin(2 * M_PI * kCutoff * x) / (M_PI * x);
        taps[size_t(i)] = sinc * (0.54 - 0.46 * std::cos(2 * M_PI * i / (kTaps - 1)));
    }
    std::vector<float> mix(frames * 2);
    uint32_t state = 0x2545F491u;
    std::vector<double> history(kTaps * 2, 0.0);
    double peak = 0;
    std::vector<double> raw(frames * 2);
    for (size_t n = 0; n < frames; ++n)
        for (int ch = 0; ch < 2; ++ch)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            double* h = history.data() + ch * kTaps;
            std::move_backward(h, h + kTaps - 1, h + kTaps);
            h[0] = double(state) / 2147483648.0 - 1.0;
            double y = 0;
            for (int k = 0; k < kTaps; ++k)
                y += taps[size_t(k)] * h[k];
            // Bursts of a quarter second with a fast rise, four a second.
            const double t = double(n) / kRate;
            const double phase = std::fmod(t * 4.0, 1.0);
            y *= 0.25 + 0.75 * std::exp(-phase * 6.0);
            raw[n * 2 + size_t(ch)] = y;
            peak = std::max(peak, std::fabs(y));
        }
    for (size_t i = 0; i < raw.size(); ++i)
        mix[i] = float(raw[i] / peak * 2.0);
    return mix;
}

struct Rendered
{
    double samplePeak = 0, truePeak = 0, loudness = 0, largestReduction = 0;
    double largestReductionLater =
        0;                     // after the first two seconds, where how the engine starts plays no part
    std::vector<float> output; // interleaved, latency trimmed
};

Rendered render(const std::vector<char>& preset, const std::vector<float>& input)
{
    CTestHost host(pluginPath());
    EXPECT_NE(host.effect(), nullptr) << host.loadError();
    Rendered result;
    if (host.effect() == nullptr)
        return result;
    host.start(float(kRate), kBlock);
    std::vector<char> chunk = preset;
    EXPECT_EQ(host.dispatch(effSetChunk, 1, VstIntPtr(chunk.size()), chunk.data()), 1);

    const size_t frames = input.size() / 2;
    const size_t latency = size_t(std::max(0, host.effect()->initialDelay));
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock)), out(2, std::vector<float>(kBlock));
    float deepest = 0.f, deepestLater = 0.f;
    for (size_t start = 0; start < frames + latency; start += kBlock)
    {
        for (size_t i = 0; i < size_t(kBlock); ++i)
            for (size_t ch = 0; ch < 2; ++ch)
                in[ch][i] = start + i < frames ? input[(start + i) * 2 + ch] : 0.f;
        host.process(in, out);
        const float reading = host.readMeter(kGainReductionMeter);
        deepest = std::min(deepest, reading);
        if (start >= size_t(2 * kRate))
            deepestLater = std::min(deepestLater, reading);
        for (size_t i = 0; i < size_t(kBlock); ++i)
            if (start + i >= latency && start + i < frames + latency)
                for (size_t ch = 0; ch < 2; ++ch)
                    result.output.push_back(out[ch][i]);
    }
    merlow::render::CLevelAnalysis levels(2, kRate);
    levels.add(result.output.data(), int64_t(result.output.size() / 2));
    result.samplePeak = levels.samplePeakDb();
    result.truePeak = levels.truePeakDb();
    result.loudness = levels.loudnessLufs();
    // As merlow-render reports it: -20 log10(2^(32 r)).
    result.largestReduction = -20.0 * 32.0 * double(deepest) * std::log10(2.0);
    result.largestReductionLater = -20.0 * 32.0 * double(deepestLater) * std::log10(2.0);
    return result;
}

// The grid a dithered output lies on: every sample a whole number of steps of 2^-bits.
bool onGrid(const std::vector<float>& samples, int bits)
{
    const double steps = std::ldexp(1.0, bits - 1);
    return std::all_of(samples.begin(), samples.end(),
                       [steps](float s) { return std::floor(double(s) * steps) == double(s) * steps; });
}

class FactoryPresets : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        const std::vector<float> demo = merlow::render::makeDemoSignal(10.0);
        const std::vector<float> noise = noiseMix(10.0);
        for (const char* name : {"Transparent", "Loud", "Broadcast Safe", "16-bit Master", "24-bit Master"})
        {
            const std::vector<char> preset = readPreset(name);
            ASSERT_EQ(preset.size(), 352u) << name;
            for (const auto& [mix, input] :
                 {std::make_pair("demo mix", &demo), std::make_pair("noise mix", &noise)})
            {
                Rendered r = render(preset, *input);
                std::printf("%-15s %-9s  sample peak %+6.2f dBFS  true peak %+6.2f dBTP  %6.2f LUFS  "
                            "largest reduction %5.2f dB (%5.2f dB after 2 s)\n",
                            name, mix, r.samplePeak, r.truePeak, r.loudness, r.largestReduction,
                            r.largestReductionLater);
                results[std::string(name) + "/" + mix] = std::move(r);
            }
        }
    }
    static void TearDownTestSuite() { results.clear(); }
    static const Rendered& result(const std::string& preset, const char* mix)
    {
        return results.at(preset + "/" + mix);
    }

    static std::map<std::string, Rendered> results;
};
std::map<std::string, Rendered> FactoryPresets::results;

const char* const kMixes[] = {"demo mix", "noise mix"};
} // namespace

TEST_F(FactoryPresets, EveryOneHoldsTheCeiling)
{
    for (const auto& [key, r] : results)
        EXPECT_LE(r.samplePeak, 0.0) << key;
}

TEST_F(FactoryPresets, BroadcastSafeHoldsMinusOneDbTruePeakWithRoomToSpare)
{
    for (const char* mix : kMixes)
        EXPECT_LE(result("Broadcast Safe", mix).truePeak, -1.3) << mix;
}

TEST_F(FactoryPresets, TheMastersDitherToTheirWordLength)
{
    for (const char* mix : kMixes)
    {
        EXPECT_TRUE(onGrid(result("16-bit Master", mix).output, 16)) << mix;
        EXPECT_TRUE(onGrid(result("24-bit Master", mix).output, 24)) << mix;
        EXPECT_FALSE(onGrid(result("24-bit Master", mix).output, 16)) << mix << ": finer than 16 bits";
    }
    // Dither, not mere rounding: silence comes out as noise on the grid.
    const std::vector<float> silence(kRate, 0.f);
    for (const char* name : {"16-bit Master", "24-bit Master"})
    {
        const Rendered quiet = render(readPreset(name), silence);
        EXPECT_TRUE(std::any_of(quiet.output.begin(), quiet.output.end(), [](float s) { return s != 0.f; }))
            << name;
    }
}

TEST_F(FactoryPresets, LoudIsLouderAndTransparentLeavesQuietMaterialAlone)
{
    for (const char* mix : kMixes)
        EXPECT_GE(result("Loud", mix).loudness, result("Transparent", mix).loudness + 1.0) << mix;

    // Peaks of -20 dBFS, nothing for a limiter to do, after two seconds of silence (so that how the engine
    // starts plays no part): only the output level the preset shows may change them.
    const std::vector<char> transparent = readPreset("Transparent");
    double outputLevel = 0;
    {
        CTestHost host(pluginPath());
        std::vector<char> chunk = transparent;
        host.dispatch(effSetChunk, 1, VstIntPtr(chunk.size()), chunk.data());
        outputLevel = std::stod(host.parameterDisplay(5));
    }
    std::vector<float> quiet = merlow::render::makeDemoSignal(4.0);
    for (float& s : quiet)
        s *= 0.05f;
    std::vector<float> input(size_t(2 * kRate) * 2, 0.f);
    input.insert(input.end(), quiet.begin(), quiet.end());
    Rendered r = render(transparent, input);
    r.output.erase(r.output.begin(), r.output.begin() + ptrdiff_t(2 * kRate) * 2);
    merlow::render::CLevelAnalysis in(2, kRate), out(2, kRate);
    in.add(quiet.data(), int64_t(quiet.size() / 2));
    out.add(r.output.data(), int64_t(r.output.size() / 2));
    // Within 0.1 dB: Input Gain's 0 dB has been 0.06 dB above unity.
    EXPECT_NEAR(out.loudnessLufs(), in.loudnessLufs() + outputLevel, 0.1);
    EXPECT_NEAR(out.samplePeakDb(), in.samplePeakDb() + outputLevel, 0.1);
}
