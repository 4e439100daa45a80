// Rendering through a fake gain plug-in with a latency of 7 samples: alignment, the life cycle a DAW
// drives, file formats and the report.
#include "HostTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace merlow::test;

namespace
{

// Delay in samples the tests expect of the fake plug-in: 999 + 7 = 1006 is where an impulse in the
// last of 1000 frames comes out when latency is kept.
constexpr size_t kFakeLatency = 7;
// Room for float rounding on a path whose gain is 1; it is far too small to hide a wrong gain.
constexpr float kUnityTolerance = 1e-5f;

// A final newline adds no empty element, because getline reports the end of the stream there. A
// call log can so be compared with a plain list of its lines, and an empty text gives an empty
// list.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

// Frames where any channel is not silent.
std::vector<size_t> soundingFrames(const AudioData& audio)
{
    // The comparison with zero is exact, so even the faintest leak around an impulse shows up as
    // an extra frame.
    std::vector<size_t> frames;
    for (size_t i = 0; i < audio.frames(); ++i)
        for (int ch = 0; ch < audio.channels; ++ch)
            if (audio.at(i, ch) != 0.0f)
            {
                // Leaving the channel loop at the first sounding channel lists a frame once, even
                // when all its channels sound; the result is ascending and free of duplicates.
                frames.push_back(i);
                break;
            }
    return frames;
}

struct AlignmentCase
{
    int channels;
    int block;
};

class RenderAlignment : public testing::TestWithParam<AlignmentCase>
{
  protected:
    CScratchFolder folder;
};

// The plug-in delays the impulse from frame 100 to 107, and the last 7 input frames come out only
// after the input has ended. Finding the impulse at 100 shows that the first 7 output frames were
// dropped; a length of 1000 shows that the end was flushed with further input rather than cut to
// 993.
TEST_P(RenderAlignment, trimsTheLatencyAndFlushesTheEnd)
{
    const auto [channels, block] = GetParam();
    writeAudio(folder.path("in.wav"), impulse(channels, 1000, 100, 0.5f));
    const RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--block", std::to_string(block),
                                     "--quiet", folder.path("in.wav"), folder.path("out.wav")},
                                    {"FAKE_VST_LOG=" + folder.path("calls.log")});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const AudioData out = readAudio(folder.path("out.wav"));
    EXPECT_EQ(out.channels, channels);
    EXPECT_EQ(out.frames(), 1000u);
    EXPECT_EQ(soundingFrames(out), std::vector<size_t>{100});
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_NEAR(out.at(100, ch), 0.5f, kUnityTolerance);
    // The fake plug-in writes this message when it is handed more frames than it was told to
    // expect. The flush at the end is where a wrong size could slip in, since 1000 frames are no
    // multiple of 7, 64 or 512.
    EXPECT_EQ(readTextFile(folder.path("calls.log")).find("block larger than announced"), std::string::npos);
}

// The sizes stand on both sides of the latency of 7: with 1 and 5 the trimming spans several
// blocks, with 7 it takes exactly one, with 64 and 512 it ends inside the first. 8192 is longer
// than the whole file of 1000 frames.
INSTANTIATE_TEST_SUITE_P(BlockSizes, RenderAlignment,
                         testing::Values(AlignmentCase{2, 1}, AlignmentCase{2, 7}, AlignmentCase{2, 64},
                                         AlignmentCase{2, 512}, AlignmentCase{2, 8192}, AlignmentCase{1, 5}),
                         [](const auto& testCase)
                         {
                             // GoogleTest needs a unique name for each instance of a suite; the
                             // block size and the index tell the cases apart.
                             return caseName((testCase.param.channels == 1 ? "mono_block" : "stereo_block") +
                                                 std::to_string(testCase.param.block),
                                             testCase.index);
                         });

// The impulse sits in the very last input frame, the hardest place for the tail: it leaves the
// plug-in at frame 1006, the last of 1007. An output that stopped with the input would be silent.
TEST(RenderLatency, keepLatencyDelaysTheOutputAndKeepsItsTail)
{
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), impulse(2, 1000, 999, 0.25f));
    const RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--keep-latency", "--block", "100",
                                     folder.path("in.wav"), folder.path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const AudioData out = readAudio(folder.path("out.wav"));
    EXPECT_EQ(out.frames(), 1000u + kFakeLatency);
    EXPECT_EQ(soundingFrames(out), std::vector<size_t>{999 + kFakeLatency});
    // At 44100 Hz, 7 samples last 7 / 44100 s = 0.159 ms, shown rounded.
    EXPECT_NE(run.out.find("7 samples (0.16 ms), kept in the output"), std::string::npos) << run.out;
}

// The calls a DAW makes, in its order, and the answers it gives about itself and the connected pins.
TEST(RenderLifeCycle, drivesThePluginAsADawDoes)
{
    struct Case
    {
        int channels;
        const char* pins;
    };
    // With a mono file the second pin must be answered as not connected, hence the 0.
    for (const Case c : {Case{2, "pins 1 1"}, Case{1, "pins 1 0"}})
    {
        CScratchFolder folder;
        writeAudio(folder.path("in.wav"), impulse(c.channels, 300, 0, 1.0f));
        const RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--block", "64", "--quiet",
                                         folder.path("in.wav"), folder.path("out.wav")},
                                        {"FAKE_VST_LOG=" + folder.path("calls.log")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The whole log is compared, so an extra, missing or swapped call fails the test. Rate and
        // block size have to come before resume. 300 frames need at least five blocks of 64, yet
        // "process" is expected once: the list gives the order of the phases, not the number of
        // blocks.
        const std::vector<std::string> expected{"version 2400",
                                                "product merlow-render",
                                                "vendor Vela Merlow",
                                                "open",
                                                "rate 44100",
                                                "block 64",
                                                c.pins,
                                                "resume",
                                                "process",
                                                "suspend",
                                                "close"};
        EXPECT_EQ(lines(readTextFile(folder.path("calls.log"))), expected);
    }
}

// The container follows from the extension of outputName; the sample format follows from the input
// unless chosen names another. expectedFormat is the libsndfile container and sample coding joined
// by a bitwise or.
struct FormatCase
{
    int inputFormat;
    const char* outputName;
    const char* chosen; // --format, or empty
    int expectedFormat;
};

class RenderFormats : public testing::TestWithParam<FormatCase>
{
};

TEST_P(RenderFormats, writesTheInputsOrTheChosenSampleFormat)
{
    const FormatCase& c = GetParam();
    CScratchFolder folder;
    // The extension is picked from the container bits alone, so the input's name agrees with its
    // content whatever its sample coding is.
    const std::string input =
        folder.path((c.inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC   ? "in.flac"
                    : (c.inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? "in.aiff"
                                                                             : "in.wav");
    writeAudio(input, impulse(2, 500, 20, 0.5f, c.inputFormat));
    std::vector<std::string> arguments{"--plugin", FAKE_GAIN_PLUGIN, "--quiet", input,
                                       folder.path(c.outputName)};
    // An empty chosen leaves the option out altogether, which is the case where the input's sample
    // format has to carry over.
    if (*c.chosen != '\0')
        arguments.insert(arguments.begin(), {"--format", c.chosen});
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const AudioData out = readAudio(folder.path(c.outputName));
    // The masks keep the container and the sample coding and drop the other bits of the format
    // word, such as the byte order.
    EXPECT_EQ(out.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.expectedFormat);
    EXPECT_EQ(out.frames(), 500u);
    // The tolerance covers the rounding of the coarsest format here: one 16-bit step is 1/32768,
    // about 0.00003.
    EXPECT_NEAR(out.at(20, 1), 0.5f, 1e-3f);
}

// The first three rows carry the input's sample format over, one for each container; the next
// three convert to a chosen one. "out.WAV" and "out.aif" also check that upper case and the short
// spelling are recognised as extensions.
INSTANTIATE_TEST_SUITE_P(
    Containers, RenderFormats,
    testing::Values(
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", "", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        FormatCase{SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "out.aiff", "", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        FormatCase{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.WAV", "float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.aif", "16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        // FLAC holds no float samples: the deepest it has is taken.
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24}),
    [](const auto& testCase)
    { return caseName(std::string(testCase.param.outputName) + testCase.param.chosen, testCase.index); });

// Float files keep overs; integer files cannot, and the user is told how many samples were clipped.
TEST(RenderClipping, onlyIntegerOutputsClipAndTheyCountIt)
{
    CScratchFolder folder;
    // A peak of 2.0 is 20 * log10(2) = +6.02 dBFS. It stands in one frame of both channels, which
    // makes the 2 clipped samples expected below.
    writeAudio(folder.path("in.wav"), impulse(2, 100, 5, 2.0f));
    const std::string input = folder.path("in.wav");
    const RunResult keeps =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", input, folder.path("float.wav")});
    ASSERT_EQ(keeps.exitCode, 0) << keeps.err;
    EXPECT_NEAR(readAudio(folder.path("float.wav")).at(5, 1), 2.0f, 1e-5f);
    // With --quiet and nothing clipped, not even a warning may appear.
    EXPECT_EQ(keeps.err, "");

    const RunResult clips =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--format", "16", input, folder.path("pcm.wav")});
    ASSERT_EQ(clips.exitCode, 0) << clips.err;
    // The largest positive 16-bit value is 32767/32768 = 0.99997, so full scale is met only within
    // a tolerance.
    EXPECT_NEAR(readAudio(folder.path("pcm.wav")).at(5, 1), 1.0f, 1e-4f);
    EXPECT_NE(clips.err.find("2 samples beyond full scale were clipped in the WAV 16-bit output"),
              std::string::npos)
        << clips.err;
    // The columns are input, then output: the output's peak is the one left after clipping, not
    // the +6.02 dBFS the plug-in delivered.
    EXPECT_NE(clips.out.find("+6.02     +0.00  dBFS"), std::string::npos) << clips.out;
}

TEST(RenderReport, tellsPeaksLoudnessGainReductionAndLatency)
{
    CScratchFolder folder;
    // An impulse of height zero is just a silent stereo second whose samples can be overwritten
    // with the tone.
    AudioData tone = impulse(2, 44100, 0, 0.0f);
    // Samples are interleaved, so frame i takes places 2i and 2i + 1. A sine of amplitude 0.5
    // peaks at -6.02 dBFS. By the loudness standard a full-scale 997 Hz sine reads -3.01 LUFS in
    // one channel and 0 in both, so here loudness and peak show the same number.
    for (size_t i = 0; i < tone.frames(); ++i)
        tone.samples[2 * i] = tone.samples[2 * i + 1] =
            static_cast<float>(0.5 * std::sin(2 * M_PI * 997.0 * i / 44100));
    writeAudio(folder.path("in.wav"), tone);

    const RunResult run = runRender(
        {"--plugin", FAKE_GAIN_PLUGIN, "--set", "Gain=-6", folder.path("in.wav"), folder.path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& report = run.out;
    // The gain of -6 dB takes -6.02 to -12.02 in both peak and loudness. Each piece is looked up
    // by itself, so the order of the report's lines is not checked.
    for (const char* expected :
         {"Plug-in           Fake Gain (Merlow Tests)", "Sample peak", "-6.02    -12.02  dBFS", "True peak",
          "Loudness", "-6.02    -12.02  LUFS", "Gain reduction    6.00 dB (largest)",
          "Latency           7 samples (0.16 ms), trimmed", "Realtime factor"})
        EXPECT_NE(report.find(expected), std::string::npos) << "missing '" << expected << "' in\n" << report;

    // A plug-in without the private meter read-out has no gain reduction to report; --quiet prints nothing.
    writeAudio(folder.path("mono-in.wav"), impulse(1, 1000, 3, 0.5f));
    const RunResult noMeter =
        runRender({"--plugin", FAKE_PLAIN_PLUGIN, folder.path("mono-in.wav"), folder.path("m.wav")});
    ASSERT_EQ(noMeter.exitCode, 0) << noMeter.err;
    EXPECT_NE(noMeter.out.find("Gain reduction    n/a"), std::string::npos) << noMeter.out;
    const RunResult quiet =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", folder.path("in.wav"), folder.path("q.wav")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

} // namespace
