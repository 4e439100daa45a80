#include "EngineTestSupport.h"

#include "engine/CLimiterProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// Bypass switches and what a faulty source may send, on both paths.
namespace
{
using EngineTest::Stereo;

struct Switching
{
    double rate;
    double inputGain;
    bool mono;
};

// Renders in blocks of 300 frames; bypassed says for each block whether it is bypassed.
Stereo renderSwitching(CLimiterEngine& engine, const Stereo& in, const std::vector<bool>& bypassed, bool mono)
{
    const int block = 300;
    const int n = static_cast<int>(in.left.size());
    Stereo out{std::vector<float>(n), std::vector<float>(n)};
    for (int start = 0, b = 0; start < n; start += block, ++b)
    {
        const int count = std::min(block, n - start);
        if (mono)
            engine.processBlockMono(in.left.data() + start, out.left.data() + start, count, true,
                                    bypassed[b]);
        else
            engine.processBlockStereo(in.left.data() + start, in.right.data() + start,
                                      out.left.data() + start, out.right.data() + start, count, true,
                                      bypassed[b]);
    }
    if (mono)
        out.right = out.left;
    return out;
}

// Around every switch the output stays within the larger of what either path gives alone, sample by
// sample; away from the switches it is exactly one of them. Into bypass the fade starts once the bypass
// delay holds a whole latency; out of bypass at once, the chain having run all along.
TEST(EngineBypass, SwitchesNeverExceedTheLargerPath)
{
    const Switching cases[] = {
        {48000.0, 1.0, false}, {48000.0, 8.0, false}, {96000.0, 8.0, false}, {44100.0, 8.0, true}};
    for (const Switching& c : cases)
    {
        const int n = 36000;
        Stereo in{EngineTest::bandLimited(n, 1.0, 11), EngineTest::bandLimited(n, 1.0, 12)};
        std::vector<bool> never(n / 300 + 1, false), always(n / 300 + 1, true), pattern(n / 300 + 1);
        for (size_t b = 0; b < pattern.size(); ++b)
            pattern[b] = (b / 10) % 2 == 1 || b == 45; // every 3000 frames, and once a switch back mid-fade
        CLimiterEngine processing, bypassing, switching;
        for (CLimiterEngine* e : {&processing, &bypassing, &switching})
        {
            EngineTest::applyDefaults(*e, c.rate);
            e->setInputGain(c.inputGain);
            e->setAutoComp(true);
        }
        const Stereo p = renderSwitching(processing, in, never, c.mono);
        const Stereo q = renderSwitching(bypassing, in, always, c.mono);
        const Stereo s = renderSwitching(switching, in, pattern, c.mono);
        const int latency = switching.getLatency();
        const int fade = CLimiterEngine::kCrossfadeAtRateFactor1 * switching.getRateFactor();
        int mixed = 0, lastSwitch = 0;
        for (int i = 0; i < n; ++i)
        {
            const int b = i / 300;
            if (i % 300 == 0 && b > 0 && pattern[b] != pattern[b - 1])
                lastSwitch = i;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float got = (ch ? s.right : s.left)[i];
                const float a = (ch ? p.right : p.left)[i], q1 = (ch ? q.right : q.left)[i];
                ASSERT_LE(std::fabs(got), std::max(std::fabs(a), std::fabs(q1)) * (1.0f + 1e-6f))
                    << c.rate << " Hz, sample " << i;
                mixed += got != a && got != q1;
                if (pattern[b] && i - lastSwitch >= latency + fade)
                {
                    ASSERT_EQ(got, q1) << c.rate << " Hz, settled bypass, sample " << i;
                }
                if (!pattern[b] && i - lastSwitch >= fade)
                {
                    ASSERT_EQ(got, a) << c.rate << " Hz, settled processing, sample " << i;
                }
            }
        }
        EXPECT_GT(mixed, 0) << c.rate; // the fades happened
    }
}

TEST(EngineBypass, MetersFollowTheStateAskedFor)
{
    CLimiterEngine engine;
    EngineTest::applyDefaults(engine);
    engine.setMeterMode(true);
    const int n = 4800;
    const Stereo in{EngineTest::bandLimited(n, 2.0, 21), EngineTest::bandLimited(n, 2.0, 22)};
    EngineTest::render(engine, in, 480);
    EXPECT_LT(engine.meter(kMeterGainMinimum).exchange(0.0), 0.0);
    EXPECT_GT(engine.meter(kMeterReconstructionL).exchange(0.0), 0.0);
    const Stereo out = EngineTest::render(engine, in, 480, true);
    float inPeak = 0.0f, outPeak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        inPeak = std::max(inPeak, std::fabs(in.left[i]));
        outPeak = std::max(outPeak, std::fabs(out.left[i]));
    }
    // Bypassed: raw input, input x 0.125, the output as it leaves, no reduction, no reconstruction peaks.
    EXPECT_EQ(engine.meter(kMeterInputL).load(), inPeak);
    EXPECT_EQ(engine.meter(kMeterPostGainL).load(), inPeak * 0.125);
    EXPECT_EQ(engine.meter(kMeterOutputL).load(), outPeak);
    EXPECT_EQ(engine.meter(kMeterGainMinimum).load(), 0.0);
    EXPECT_EQ(engine.meter(kMeterReconstructionL).load(), 0.0);
    EngineTest::render(engine, in, 480);
    EXPECT_LT(engine.meter(kMeterGainMinimum).load(), 0.0);
    EXPECT_GT(engine.meter(kMeterReconstructionL).load(), 0.0);
}

// A sample that is not finite or lies beyond +60 dBFS is silence on both paths: the rendering equals the
// one with 0.0 in its place, bit for bit, while bypassed, after leaving bypass and while processing, with
// dither on (whose error feedback would hold a NaN for good).
TEST(EngineBypass, NonFiniteAndAbsurdSamplesAreSilenceOnBothPaths)
{
    const float kFaulty[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             1e10f,
                             -1e30f,
                             1000.5f};
    for (float faulty : kFaulty)
        for (bool mono : {false, true})
        {
            const int n = 9000;
            Stereo in{EngineTest::bandLimited(n, 0.5, 31), EngineTest::bandLimited(n, 0.5, 32)};
            Stereo zeroed = in;
            for (int i : {2990, 2995, 5000, 5007})
            {
                in.left[i] = faulty;
                in.right[i + 1] = faulty;
                zeroed.left[i] = 0.0f;
                zeroed.right[i + 1] = 0.0f;
            }
            std::vector<bool> bypassed(n / 300 + 1, false);
            for (int b = 3; b < 10; ++b)
                bypassed[b] = true; // frames 900 to 3000: the faulty samples arrive just before leaving
            CLimiterEngine hit, clean;
            for (CLimiterEngine* e : {&hit, &clean})
            {
                EngineTest::applyDefaults(*e);
                e->setDitherOff(false);
                e->setNoiseShaping(3);
            }
            const Stereo a = renderSwitching(hit, in, bypassed, mono);
            const Stereo b = renderSwitching(clean, zeroed, bypassed, mono);
            EXPECT_EQ(std::memcmp(a.left.data(), b.left.data(), n * sizeof(float)), 0)
                << faulty << " " << mono;
            EXPECT_EQ(std::memcmp(a.right.data(), b.right.data(), n * sizeof(float)), 0) << faulty;
        }
    // At the bound itself a sample is still audio.
    CLimiterEngine engine;
    EngineTest::applyDefaults(engine);
    std::vector<float> edge(600, 0.0f), out(600);
    edge[10] = 1000.0f;
    engine.processBlockMono(edge.data(), out.data(), 600, true, true);
    EXPECT_EQ(out[10 + engine.getLatency()], 1000.0f);
}

TEST(EngineBypass, AnUnusableSampleRateIsIgnored)
{
    for (double bad :
         {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        CStereoLimiterProcessor processor;
        CLimiterEngine& engine = processor.getEngine();
        EngineTest::applyDefaults(engine, 96000.0);
        processor.setSampleRate(96000.0f);
        processor.setSampleRate(static_cast<float>(bad));
        engine.setSampleRate(bad);
        engine.reset();
        EXPECT_EQ(processor.getSampleRate(), 96000.0f) << bad;
        EXPECT_EQ(engine.getSampleRate(), 96000.0f) << bad;
        EXPECT_EQ(engine.getLatency(), 208) << bad;
        const int n = 4000;
        const Stereo in{EngineTest::bandLimited(n, 2.0, 41), EngineTest::bandLimited(n, 2.0, 42)};
        const Stereo out = EngineTest::render(engine, in);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::fabs(out.left[i]) <= 1.0f) << bad << " " << i;
    }
}
} // namespace
