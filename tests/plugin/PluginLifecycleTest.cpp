// Life cycle, latency, bypass and the audio callback as a host drives them through the binary interface.
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
std::vector<std::vector<float>> noise(size_t channels, size_t length, float amplitude, unsigned start = 1)
{
    std::mt19937 random(start);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<std::vector<float>> signal(channels, std::vector<float>(length));
    for (auto& channel : signal)
        for (float& s : channel)
            s = uniform(random);
    return signal;
}
} // namespace

TEST(PluginLifecycle, LatencyFollowsTheRateFactor)
{
    struct Case
    {
        float rate;
        VstInt32 delay;
    } cases[] = {{44100, 104}, {48000, 104},  {50000, 104},  {50001, 208},  {88200, 208},
                 {96000, 208}, {100000, 208}, {100001, 416}, {176400, 416}, {192000, 416}};
    for (const Case& c : cases)
    {
        CTestHost host(pluginPath());
        ASSERT_NE(host.effect(), nullptr);
        host.start(c.rate, 512);
        EXPECT_EQ(host.effect()->initialDelay, c.delay) << c.rate;
        EXPECT_GT(host.ioChangedCount, 0);
    }
}

TEST(PluginLifecycle, RateChangeWhileRunningRestartsAndReportsTheNewLatency)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start(48000, 512);
    EXPECT_EQ(host.effect()->initialDelay, 104);
    int reports = host.ioChangedCount;
    host.automated.clear();
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f); // the same rate: nothing happens
    EXPECT_EQ(host.ioChangedCount, reports);
    EXPECT_TRUE(host.automated.empty());
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(host.effect()->initialDelay, 208);
    EXPECT_GT(host.ioChangedCount, reports);
    // The current program was applied again: one automation message per parameter, in index order.
    ASSERT_EQ(host.automated.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(host.automated[i].first, i);
}

TEST(PluginLifecycle, ProcessingOutsideResumeLeavesTheOutputsUntouched)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    auto input = noise(2, 256, 0.5f);
    std::vector<std::vector<float>> output(2, std::vector<float>(256, 0.25f));
    host.process(input, output); // before open
    host.start();
    host.suspend();
    host.process(input, output); // after suspend
    for (auto& channel : output)
        for (float s : channel)
            ASSERT_EQ(s, 0.25f);
}

TEST(PluginLifecycle, BypassIsBitExactAfterTheReportedLatency)
{
    for (float rate : {48000.0f, 96000.0f, 192000.0f})
    {
        CTestHost host(pluginPath());
        ASSERT_NE(host.effect(), nullptr);
        host.start(rate, 333);
        EXPECT_EQ(host.dispatch(effSetBypass, 0, 1), 1);
        auto input = noise(2, 5000, 4.0f, 7); // far over full scale: bypass must not touch it
        auto output = host.render(input, 333);
        int latency = host.effect()->initialDelay;
        for (size_t c = 0; c < 2; ++c)
        {
            for (int i = 0; i < latency; ++i)
                ASSERT_EQ(output[c][i], 0.0f);
            for (size_t i = static_cast<size_t>(latency); i < input[c].size(); ++i)
                ASSERT_EQ(output[c][i], input[c][i - latency]) << "rate " << rate << " sample " << i;
        }
        // Meters read nothing while bypassed.
        for (int m = 0; m <= 8; ++m)
            EXPECT_EQ(host.readMeter(m), 0.0f);
    }
}

TEST(PluginLifecycle, LeavingBypassLimitsAgainOnceTheCrossfadeIsDone)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    host.dispatch(effSetBypass, 0, 1);
    auto loud = noise(2, 4096, 4.0f, 3);
    host.render(loud);
    host.dispatch(effSetBypass, 0, 0);
    auto output = host.render(loud);
    float peak = 0;
    for (auto& channel : output)
        for (size_t i = 256; i < channel.size(); ++i) // the fade from the bypassed signal takes 5.3 ms
            peak = std::max(peak, std::fabs(channel[i]));
    EXPECT_LE(peak, 1.0f);
}

TEST(PluginLifecycle, MetersReadAndClear)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    std::vector<std::vector<float>> input(2, std::vector<float>(512, 0.0f));
    for (int m = 0; m <= 8; ++m)
        host.readMeter(m);
    // The indicator reads the input after the DC blocker, which takes a few millionths off a lone sample.
    input[0][10] = 1.001f;  // a sample at full scale lights the clip indicator
    input[1][10] = 0.9999f; // this one does not
    host.render(input);
    EXPECT_EQ(host.readMeter(0), 1.0f);
    EXPECT_EQ(host.readMeter(1), 0.0f);
    EXPECT_NEAR(host.readMeter(2), 0.125f * 1.001f,
                1e-4); // after the internal input gain of Input Gain 0 dB
    for (int m = 3; m <= 8; ++m)
        host.readMeter(m);
    for (int m = 0; m <= 8; ++m)
        EXPECT_EQ(host.readMeter(m), 0.0f) << "second read of meter " << m;
}
