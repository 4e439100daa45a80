// The real plug-in through the real host: a hot mix with 6 dB more input gain renders, is limited below
// full scale and is reported.
#include "HostTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace merlow::test;

TEST(LimiterSmoke, rendersTheDemoSignalWithInputGain)
{
    CScratchFolder folder;
    const AudioData mix = demoMix(3.0);
    writeAudio(folder.path("in.wav"), mix);

    const RunResult run = runRender({"--plugin", MERLOW_LIMITER_PLUGIN, "--set", "Input Gain=+6",
                                     folder.path("in.wav"), folder.path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected :
         {"Merlow Limiter", "Sample peak", "True peak", "Loudness", "Gain reduction", "Latency"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Gain reduction    n/a"), std::string::npos) << run.out;

    const AudioData out = readAudio(folder.path("out.wav"));
    EXPECT_EQ(out.frames(), mix.frames());
    float peak = 0.0f;
    for (const float sample : out.samples)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.5f);
}
