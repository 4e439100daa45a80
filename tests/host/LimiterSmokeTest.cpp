// The real plug-in through the real host: a hot mix with 6 dB more input gain renders, is limited below
// full scale and is reported.
#include "HostTestSupport.h"
#include "host/LevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace merlow::test;

TEST(LimiterSmoke, rendersTheDemoSignalWithInputGain)
{
    CScratchFolder folder;
    const AudioData mix = demoMix(3.0);
    writeAudio(folder.path("in.wav"), mix);

    // The input gain is given in display units and on top of a mix that is already hot, so the
    // limiter has work to do.
    const RunResult run = runRender({"--plugin", MERLOW_LIMITER_PLUGIN, "--set", "Input Gain=+6",
                                     folder.path("in.wav"), folder.path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected :
         {"Merlow Limiter", "Sample peak", "True peak", "Loudness", "Gain reduction", "Latency"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    // The label alone would be found even with no figure beside it, so this rules out a report
    // that has no gain reduction to show.
    EXPECT_EQ(run.out.find("Gain reduction    n/a"), std::string::npos) << run.out;

    const AudioData out = readAudio(folder.path("out.wav"));
    // Equal lengths show that the plug-in's latency neither lengthens nor shortens the written
    // file.
    EXPECT_EQ(out.frames(), mix.frames());
    float peak = 0.0f;
    for (const float sample : out.samples)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_LE(peak, 1.0f);
    // The lower bound catches a silent or nearly silent output, which would pass the upper one.
    EXPECT_GT(peak, 0.5f);
}

namespace
{

// Integrated loudness after ITU-R BS.1770-4, written out here so the target is checked by a meter other
// than the one merlow-render searches with: K-weighting at 48 kHz, 400 ms blocks every 100 ms, the
// absolute gate at -70 LUFS and the relative one 10 LU below the loudness of the blocks it lets through.
double bs1770Loudness(const AudioData& audio)
{
    // The filter coefficients and the block sizes below hold for 48 kHz only; at another rate the
    // result would mean something else.
    EXPECT_EQ(audio.sampleRate, 48000);
    // A second-order filter that keeps its past in z1 and z2. The initialisers below give the five
    // coefficients and leave both states at zero.
    struct Biquad
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        double run(double x)
        {
            const double y = b0 * x + z1;
            // This needs the z2 of the previous sample, so it has to come before z2 is
            // overwritten.
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    // At 48 kHz, 4800 frames are 100 ms and 19200 are 400 ms, so neighbouring blocks share three
    // quarters of their frames.
    const size_t frames = audio.frames(), step = 4800, block = 19200;
    std::vector<double> squares(frames, 0.0); // summed over the channels, each of weight 1
    for (int ch = 0; ch < audio.channels; ++ch)
    {
        // Both filters are made anew for each channel, so no state carries over from one channel
        // to the next.
        Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                     0.73248077421585};
        Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
        for (size_t i = 0; i < frames; ++i)
        {
            const double y = highPass.run(shelf.run(audio.at(i, ch)));
            squares[i] += y * y;
        }
    }
    std::vector<double> energies;
    // Only whole blocks count: 6 s are 288000 frames and give 57 blocks. A signal shorter than one
    // block gives none, and the result is then minus infinity.
    for (size_t start = 0; start + block <= frames; start += step)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + block; ++i)
            sum += squares[i];
        energies.push_back(sum / block);
    }
    // An energy of zero gives minus infinity, which is above no gate, so silent blocks drop out.
    const auto loudness = [](double energy) { return -0.691 + 10.0 * std::log10(energy); };
    // Blocks are chosen by their loudness, but it is their energies that are averaged; a mean of
    // decibel values would come out differently.
    const auto gatedMean = [&](double gate)
    {
        double sum = 0.0;
        size_t count = 0;
        for (const double e : energies)
            if (loudness(e) > gate)
            {
                sum += e;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    // Read from the inside out: the mean of the blocks above -70 LUFS sets the second gate, and
    // the blocks above that give the result. If the first mean is -16 LUFS, the second takes
    // blocks above -26.
    return loudness(gatedMean(loudness(gatedMean(-70.0)) - 10.0));
}

} // namespace

TEST(LimiterTarget, reachesTheLoudnessUnderTheCeilingAndKeepsTheGainsItChose)
{
    CScratchFolder folder;
    // The demo mix peaks at +6 dBFS, so a gain of 0.2 brings its peaks down to about -8 dBFS.
    writeAudio(folder.path("in.wav"), demoMix(6.0, 0.2f));
    const RunResult run = runRender({"--plugin", MERLOW_LIMITER_PLUGIN, "--target-lufs", "-16",
                                     "--ceiling-dbtp", "-1.5", "--save-preset", folder.path("chosen.vpt"),
                                     folder.path("in.wav"), folder.path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The expected text stops before the gain's value, which the search is free to choose.
    EXPECT_NE(run.out.find("Target            -16.0 LUFS under -1.5 dBTP: reached (Input Gain "),
              std::string::npos)
        << run.out;

    const AudioData out = readAudio(folder.path("out.wav"));
    // The loudness is a target and gets a margin of 0.1 LU either way; the ceiling below is a
    // limit and gets none.
    EXPECT_NEAR(bs1770Loudness(out), -16.0, 0.1);
    // The true peak as the report measures it (BS.1770's oversampled peak).
    merlow::render::CLevelAnalysis peaks(2, out.sampleRate);
    peaks.add(out.samples.data(), static_cast<int64_t>(out.frames()));
    EXPECT_LE(peaks.truePeakDb(), -1.5);

    // The preset holds the gains it chose: rendering with it gives the same output.
    ASSERT_EQ(runRender({"--plugin", MERLOW_LIMITER_PLUGIN, "--quiet", "--preset", folder.path("chosen.vpt"),
                         folder.path("in.wav"), folder.path("again.wav")})
                  .exitCode,
              0);
    // Compared sample for sample with no tolerance, so even a slightly different gain in the
    // preset would show.
    EXPECT_EQ(readAudio(folder.path("again.wav")).samples, out.samples);
}

TEST(LimiterTarget, saysSoWhenTheLoudnessIsOutOfReachUnderTheCeiling)
{
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), demoMix(3.0, 0.2f));
    // Loudness at full scale under a ceiling below it: no setting gets there.
    const RunResult run = runRender({"--plugin", MERLOW_LIMITER_PLUGIN, "--quiet", "--target-lufs", "0",
                                     folder.path("in.wav"), folder.path("out.wav")});
    // A missed target has an exit code of its own, and the warning appears in spite of --quiet. No
    // ceiling is passed here, so the -1.0 dBTP in the message is the program's default.
    EXPECT_EQ(run.exitCode, 6) << run.err;
    EXPECT_NE(run.err.find(
                  "warning: '" + folder.path("in.wav") +
                  "': 0.0 LUFS cannot be reached under -1.0 dBTP: the loudest it gets under the ceiling is"),
              std::string::npos)
        << run.err;
    // The output is still written in full: 3 s at 48 kHz, 144000 frames.
    EXPECT_EQ(readAudio(folder.path("out.wav")).frames(), 3u * 48000u);
}

// Each case pairs an input format with options and names the warning they should bring. A mismatch
// is only a warning, so the exit code is 0 in all of them.
TEST(LimiterWarnings, ditherAndWordLengthThatDoNotMatchAreNamed)
{
    struct Case
    {
        int inputFormat;
        std::vector<std::string> options;
        const char* warning; // empty: none
    };
    // Cases without --format expect the output to keep the input's format, which is why the last
    // two name WAV 24-bit and WAV float as the output.
    const Case cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24,
         {"--format", "16"},
         "writing 16-bit samples from WAV 24-bit material without dither (Dither Mode is None)"},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         {"--format", "16", "--set", "Dither Mode=24"},
         "without dither (Dither Mode is 24)"},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, {"--format", "16", "--set", "Dither Mode=16"}, ""},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, ""},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24,
         {"--set", "Dither Mode=16"},
         "Dither Mode is 16 but the output is WAV 24-bit: dither to 16 bits in a deeper file"},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {"--set", "Dither Mode=16"}, "but the output is WAV float"},
    };
    for (const Case& c : cases)
    {
        CScratchFolder folder;
        writeAudio(folder.path("in.wav"), demoMix(1.0, 0.2f, c.inputFormat));
        std::vector<std::string> arguments{"--plugin", MERLOW_LIMITER_PLUGIN, "--quiet"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {folder.path("in.wav"), folder.path("out.wav")});
        const RunResult run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Searching for an empty text succeeds in any output, so a case without a warning has to
        // compare the whole stream with nothing.
        if (*c.warning == '\0')
            EXPECT_EQ(run.err, "") << c.options.size();
        else
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
}
