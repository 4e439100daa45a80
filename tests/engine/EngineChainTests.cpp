/*
 * Runs whole signals through the limiter engine and its mono and stereo processors, and checks the
 * output against exact values, a second engine or a bound. Settings go in first, then audio
 * through render or the block and frame calls, whose flags choose replacing or adding, and
 * processing or bypass. The engine keeps delays, gains and meter peaks from call to call, so tests
 * that compare renders give each its own engine. Reading a meter through a processor's getMeter
 * clears it, which makes the order of reads matter.
 */
#include "AllocationCounter.h"
#include "EngineTestSupport.h"

#include "engine/CLimiterProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using EngineTest::Stereo;

TEST(LimiterEngine, ProcessingAllocatesNothing)
{
    CStereoLimiterProcessor processor;
    CLimiterEngine& engine = processor.getEngine();
    EngineTest::applyDefaults(engine);
    engine.setMeterMode(true);
    engine.setAutoComp(true);
    engine.setDitherOff(false);
    const int n = 4096;
    Stereo in{EngineTest::bandLimited(n, 3.0, 3), EngineTest::bandLimited(n, 3.0, 4)};
    Stereo out{std::vector<float>(n), std::vector<float>(n)};
    std::vector<float> mono(n);
    // The buffers are made before this point, since the counter sees operator new on any thread.
    // The counted stretch covers replacing, adding, the change into bypass and out of it again in
    // mono, then setters and meter reads.
    EngineTest::startCountingAllocations();
    engine.processBlockStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), n, true,
                              false);
    engine.processBlockStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), n, false,
                              true);
    engine.processBlockMono(in.left.data(), mono.data(), n, true, false);
    engine.setRelease(0.5, 1.0);
    engine.setNoiseShaping(4);
    for (int i = 0; i < 9; ++i)
        processor.getMeter(i);
    // The count ends while the argument is evaluated, before gtest works on the result.
    EXPECT_EQ(EngineTest::stopCountingAllocations(), 0);
}

TEST(LimiterEngine, RateFactorsDelayLengthsAndSmoothing)
{
    // The three delays add up to the latency: 14 + 40 + 50 = 104 at factor 1, and 28 + 80 + 100 =
    // 208 at factor 2. The smoothing ratio does not follow the factor: 50500 Hz has factor 2 but
    // ratio 1, and 384000 Hz has factor 4 but ratio 1.
    struct Case
    {
        double rate;
        int factor, lookAhead, enhance, over, smoothingRatio;
    } cases[] = {
        {44100.0, 1, 14, 40, 50, 1},    {48000.0, 1, 14, 40, 50, 1},    {50500.0, 2, 28, 80, 100, 1},
        {96000.0, 2, 28, 80, 100, 2},   {100000.0, 2, 28, 80, 100, 2},  {100001.0, 4, 56, 160, 200, 2},
        {192000.0, 4, 56, 160, 200, 4}, {384000.0, 4, 56, 160, 200, 1},
    };
    for (const Case& c : cases)
    {
        CLimiterEngine engine;
        engine.setSampleRate(c.rate);
        EXPECT_EQ(engine.getRateFactor(), c.factor) << c.rate;
        EXPECT_EQ(engine.getLatency(), 104 * c.factor);
        EXPECT_EQ(engine.getLookAheadLength(), c.lookAhead);
        EXPECT_EQ(engine.getEnhanceDelayLength(), c.enhance);
        EXPECT_EQ(engine.getOverDelayLength(), c.over);
        // The ratios are powers of two, so the coefficient can be compared exactly: 1/512 at 96000
        // Hz.
        EXPECT_EQ(engine.getSmoothingCoefficient(), 1.0 / (c.smoothingRatio * 256.0));
    }
    // The limit itself still belongs to the lower factor, as 100000 Hz does in the table.
    EXPECT_EQ(CLimiterEngine::rateFactorFor(50000), 1);
    EXPECT_EQ(CLimiterEngine::rateFactorFor(50001), 2);
}

TEST(LimiterEngine, BypassIsBitExactAfterTheLatency)
{
    for (double rate : {48000.0, 96000.0, 192000.0})
    {
        CLimiterEngine engine;
        EngineTest::applyDefaults(engine, rate);
        const int n = 3000;
        Stereo in{EngineTest::bandLimited(n, 4.0, 1), EngineTest::bandLimited(n, 0.01, 2)};
        // A flush to zero would lose the denormal, and adding 0.0 to the -0.0 would lose its sign.
        // At 48000 Hz, with a latency of 104, they must leave unchanged at frames 204 and 304.
        in.left[100] = std::numeric_limits<float>::denorm_min();
        in.right[200] = -0.0f;
        const Stereo out = EngineTest::render(engine, in, 37, true);
        const int latency = engine.getLatency();
        for (int i = 0; i < n; ++i)
        {
            const float wantL = i < latency ? 0.0f : in.left[i - latency];
            const float wantR = i < latency ? 0.0f : in.right[i - latency];
            // Bytes are compared because 0.0 == -0.0 would hide a lost sign.
            ASSERT_EQ(std::memcmp(&out.left[i], &wantL, sizeof(float)), 0) << rate << " " << i;
            ASSERT_EQ(std::memcmp(&out.right[i], &wantR, sizeof(float)), 0) << rate << " " << i;
        }
        EXPECT_EQ(engine.meter(kMeterGainMinimum).load(), 0.0);
    }
}

TEST(LimiterEngine, ProcessingHasTheSameLatencyAsBypass)
{
    for (double rate : {44100.0, 96000.0, 176400.0})
    {
        CLimiterEngine engine;
        EngineTest::applyTransparent(engine, rate);
        for (int i = 0; i < 20000; ++i) // let the initial level history release
        {
            double l, r;
            engine.processStereo(0.0, 0.0, &l, &r);
        }
        const int latency = engine.getLatency();
        int peakAt = -1;
        double peak = 0.0;
        // The impulse enters at frame 10. At 176400 Hz the factor is 4 and the latency 416, so the
        // peak is due at frame 426, well inside the 1000 frames searched.
        for (int i = 0; i < 1000; ++i)
        {
            double l, r;
            engine.processStereo(i == 10 ? 0.5 : 0.0, 0.0, &l, &r);
            if (std::fabs(l) > peak)
            {
                peak = std::fabs(l);
                peakAt = i;
            }
        }
        EXPECT_EQ(peakAt, 10 + latency) << rate;
        EXPECT_NEAR(peak, 0.5, 1e-4);
    }
}

TEST(LimiterEngine, DefaultsNeverExceedFullScale)
{
    const int n = 48000;
    for (double overDb : {0.0, 6.0, 12.0, 18.0})
    {
        const double peak = std::pow(10.0, overDb / 20.0);
        std::vector<float> square(n), clicks(n, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            square[i] = static_cast<float>((i / 37) % 2 ? peak : -peak);
            // 997 is odd, so i changes parity from click to click and the sign alternates: minus
            // at frame 0, plus at 997.
            if (i % 997 == 0)
                clicks[i] = static_cast<float>(i % 2 ? peak : -peak);
        }
        const Stereo inputs[] = {
            {EngineTest::bandLimited(n, peak, 31), EngineTest::bandLimited(n, peak, 32)},
            {EngineTest::sine(n, 0.0123, peak), EngineTest::sine(n, 0.31, peak)},
            {square, clicks},
        };
        for (const Stereo& in : inputs)
        {
            CLimiterEngine engine;
            EngineTest::applyDefaults(engine);
            const Stereo out = EngineTest::render(engine, in);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_LE(std::fabs(out.left[i]), 1.0f) << overDb << " dB, sample " << i;
                ASSERT_LE(std::fabs(out.right[i]), 1.0f) << overDb << " dB, sample " << i;
            }
        }
    }
}

TEST(LimiterEngine, OutputDoesNotDependOnTheBlockSize)
{
    const int n = 5000;
    Stereo in{EngineTest::bandLimited(n, 3.0, 41), EngineTest::bandLimited(n, 2.0, 42)};
    CLimiterEngine a, b;
    EngineTest::applyDefaults(a);
    EngineTest::applyDefaults(b);
    a.setAutoComp(true);
    b.setAutoComp(true);
    const Stereo one = EngineTest::render(a, in, 1);
    // 5000 is not a multiple of 511, so the last block is a short one. Equality is exact: any
    // state that restarted at a block edge would show as a difference.
    const Stereo many = EngineTest::render(b, in, 511);
    EXPECT_EQ(one.left, many.left);
    EXPECT_EQ(one.right, many.right);
}

TEST(LimiterEngine, MeterModeLeavesTheAudioBitIdentical)
{
    const int n = 20000;
    Stereo in{EngineTest::bandLimited(n, 2.0, 51), EngineTest::bandLimited(n, 1.5, 52)};
    CLimiterEngine plain, metered;
    EngineTest::applyDefaults(plain);
    EngineTest::applyDefaults(metered);
    metered.setMeterMode(true);
    const Stereo a = EngineTest::render(plain, in);
    const Stereo b = EngineTest::render(metered, in);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(plain.meter(kMeterReconstructionL).load(), 0.0);
    EXPECT_GT(metered.meter(kMeterReconstructionL).load(), 0.2);
}

TEST(LimiterEngine, SilenceBecomesTheAlternatingGuard)
{
    CLimiterEngine engine;
    EngineTest::applyDefaults(engine);
    const int n = 48000;
    const Stereo out = EngineTest::render(engine, {std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)});
    // About 7.05e-15, since 10 to the power -0.9 is about 0.126.
    const double magnitude = 7e-15 * std::pow(10.0, -0.9) * 8.0;
    for (int i = n / 2; i < n; ++i)
    {
        // The product of two such values is about -5e-29, which a float still holds, so the sign
        // test does not underflow. The first half of the render is skipped to let the gain settle.
        ASSERT_LT(out.left[i] * out.left[i - 1], 0.0f) << i; // never zero, alternating sign
        ASSERT_NEAR(std::fabs(out.left[i]), magnitude, 0.3 * magnitude) << i;
        ASSERT_EQ(out.right[i], out.left[i]);
    }
}

TEST(LimiterEngine, DcIsRemovedWithATwoSecondTimeConstant)
{
    CLimiterEngine engine;
    EngineTest::applyTransparent(engine);
    const int n = 48000 * 2;
    Stereo in{std::vector<float>(n, 0.5f), std::vector<float>(n, -0.5f)};
    const Stereo out = EngineTest::render(engine, in);
    // exp(-1) of the step after one time constant (2 s at any rate: the corner is 0.08 Hz).
    EXPECT_NEAR(out.left[n - 1] / 0.5, std::exp(-(n - 1 - 104) / 96000.0), 0.01);
    // The step comes out 104 frames late, so the last frame has seen 95895 of the 96000 frames in
    // one time constant: exp(-0.9989) is about 0.368.
    EXPECT_NEAR(out.right[n - 1] / -0.5, std::exp(-(n - 1 - 104) / 96000.0), 0.01);
}

TEST(LimiterEngine, NonFiniteInputIsTreatedAsSilenceAndTheOutputRecovers)
{
    const int n = 20000;
    Stereo in{EngineTest::bandLimited(n, 0.5, 61), EngineTest::bandLimited(n, 0.5, 62)};
    Stereo faulty = in;
    faulty.left[5000] = std::numeric_limits<float>::quiet_NaN();
    faulty.right[5001] = std::numeric_limits<float>::infinity();
    faulty.left[5002] = -std::numeric_limits<float>::infinity();
    CLimiterEngine clean, hit;
    EngineTest::applyDefaults(clean);
    EngineTest::applyDefaults(hit);
    clean.setAutoComp(true);
    hit.setAutoComp(true);
    // Dither is on in both engines. Its error feedback is one place where a NaN could stay, and
    // the clean engine needs the same noise for the comparison at the end to be close.
    hit.setDitherOff(false);
    clean.setDitherOff(false);
    const Stereo a = EngineTest::render(clean, in);
    const Stereo b = EngineTest::render(hit, faulty);
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(std::isfinite(b.left[i]) && std::isfinite(b.right[i])) << i;
    // Once the envelopes have let go of the disturbance the two renders agree again (the DC blocker keeps
    // a trace of the three substituted samples far below this tolerance).
    for (int i = n - 1000; i < n; ++i)
        ASSERT_NEAR(b.left[i], a.left[i], 1e-4) << i;
}

TEST(LimiterEngine, GainsStartAtTheirTargetsAndRampOnceRunning)
{
    CLimiterEngine engine;
    EngineTest::applyDefaults(engine);
    engine.setInputGain(4.0); // 0.5 on the internal scale
    engine.setOutputGain(0.25);
    // The setter moves only the target, and reset brings the smoothed gains to their targets. The
    // internal scale is the set gain x 0.125, so 4.0 becomes 0.5.
    EXPECT_NE(engine.getSmoothedInputGain(), 0.5);
    engine.reset();
    EXPECT_EQ(engine.getSmoothedInputGain(), 0.5);
    EXPECT_EQ(engine.getSmoothedOutputGain(), 0.25);
    // The owner applies its program after reset: those values are where processing starts, without a ramp.
    engine.setOutputGain(1.0);
    double l, r;
    engine.processStereo(0.1, 0.1, &l, &r);
    EXPECT_NEAR(engine.getSmoothedOutputGain(), 1.0, 1e-12);
    // A change while running ramps with the smoothing coefficient.
    engine.setOutputGain(0.25);
    engine.processStereo(0.1, 0.1, &l, &r);
    // One frame covers 1/256 of the distance: 0.75 / 256 is about 0.00293, which leaves 0.99707.
    EXPECT_NEAR(engine.getSmoothedOutputGain(), 1.0 - 0.75 / 256.0, 1e-12);
}

TEST(LimiterProcessor, MetersAreReadAndCleared)
{
    CStereoLimiterProcessor stereo;
    stereo.setSampleRate(48000.0f);
    stereo.reset();
    CLimiterEngine& engine = stereo.getEngine();
    EngineTest::applyDefaults(engine);
    engine.setMeterMode(true);
    const int n = 3000;
    Stereo in{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    in.left[2000] = 1.0f;
    in.right[2500] = 0.9999f;
    EngineTest::render(engine, in);
    // Indices 0 to 7 are left and right pairs: input, post-gain (input x 0.125), reconstruction
    // and output. Index 8 is the gain minimum, which falls below 0 once the limiter has reduced.
    EXPECT_NEAR(stereo.getMeter(0), 1.0, 1e-4);
    EXPECT_NEAR(stereo.getMeter(1), 0.9999, 1e-4);
    EXPECT_NEAR(stereo.getMeter(2), 0.125, 1e-4);
    EXPECT_GT(stereo.getMeter(4), 0.0);
    EXPECT_GT(stereo.getMeter(6), 0.0);
    EXPECT_LT(stereo.getMeter(8), 0.0);
    // These are the meters not read above. They are emptied as well, so that the loop below finds
    // only cleared ones.
    for (int i : {3, 5, 7})
        stereo.getMeter(i);
    // A second read without audio in between returns 0 everywhere; indices outside 0 to 8 always do.
    for (int i = -1; i <= 9; ++i)
        EXPECT_EQ(stereo.getMeter(i), 0.0) << i;

    // Bypass: the gain minimum is held at 0, the reconstruction meters stay.
    EngineTest::render(engine, in, 64, true);
    EXPECT_EQ(stereo.getMeter(8), 0.0);
    EXPECT_EQ(stereo.getMeter(4), 0.0);
    EXPECT_NEAR(stereo.getMeter(2), 0.125, 1e-6);
}

TEST(LimiterProcessor, MonoLeavesTheRightMetersAtZero)
{
    CMonoLimiterProcessor mono;
    mono.setSampleRate(44100.0f);
    CLimiterEngine& engine = mono.getEngine();
    EngineTest::applyDefaults(engine, 44100.0);
    // Meter mode is not switched on here, yet meter 4 is expected above 0, so the reconstruction
    // peak does not depend on that mode alone.
    engine.setAutoComp(true);
    std::vector<float> in = EngineTest::bandLimited(4000, 2.0, 71), out(4000);
    engine.processBlockMono(in.data(), out.data(), 4000, true, false);
    for (int i : {1, 3, 5, 7})
        EXPECT_EQ(mono.getMeter(i), 0.0) << i;
    for (int i : {0, 2, 4, 6})
        EXPECT_GT(mono.getMeter(i), 0.0) << i;
    EXPECT_LT(mono.getMeter(8), 0.0);
    // Reset clears the input, post-gain and output peaks but not the reconstruction peak.
    engine.processBlockMono(in.data(), out.data(), 4000, true, false);
    // The reads above emptied the meters, so the block is played a second time to give reset peaks
    // to clear and one to keep.
    mono.reset();
    EXPECT_EQ(mono.getMeter(0), 0.0);
    EXPECT_EQ(mono.getMeter(6), 0.0);
    EXPECT_GT(mono.getMeter(4), 0.0);
}

TEST(LimiterEngine, MonoMatchesTheLeftChannelOfStereoWithoutDither)
{
    const int n = 6000;
    // The right channel is silent, so any influence it had on the left one would break the exact
    // match with the mono run.
    Stereo in{EngineTest::bandLimited(n, 2.5, 81), std::vector<float>(n, 0.0f)};
    CLimiterEngine stereo, mono;
    EngineTest::applyDefaults(stereo);
    EngineTest::applyDefaults(mono);
    stereo.setAutoComp(true);
    mono.setAutoComp(true);
    const Stereo a = EngineTest::render(stereo, in);
    std::vector<float> b(n);
    mono.processBlockMono(in.left.data(), b.data(), n, true, false);
    EXPECT_EQ(a.left, b);
}

TEST(LimiterEngine, AccumulatingModeAddsToTheOutput)
{
    // Two engines, because a second pass through one would start from the delays and envelopes
    // left by the first.
    CLimiterEngine a, b;
    EngineTest::applyDefaults(a);
    EngineTest::applyDefaults(b);
    const int n = 500;
    Stereo in{EngineTest::bandLimited(n, 1.0, 91), EngineTest::bandLimited(n, 1.0, 92)};
    const Stereo replaced = EngineTest::render(a, in);
    Stereo added{std::vector<float>(n, 0.25f), std::vector<float>(n, -0.25f)};
    b.processBlockStereo(in.left.data(), in.right.data(), added.left.data(), added.right.data(), n, false,
                         false);
    for (int i = 0; i < n; ++i)
    {
        // The sum is expected in float, on the output already rounded to float. Adding in double
        // and rounding once could differ in the last bit.
        ASSERT_EQ(added.left[i], 0.25f + replaced.left[i]);
        ASSERT_EQ(added.right[i], -0.25f + replaced.right[i]);
    }
}
} // namespace
