#include "EngineTestSupport.h"

#include "engine/CReconstructionEstimator.h"
#include "engine/ReconstructionFilterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
using EngineTest::kPi;

TEST(ReconstructionFilter, TableKeepsItsDesignProperties)
{
    for (int i = 0; i < kReconstructionTaps; ++i)
        ASSERT_EQ(kReconstructionFilter[i], kReconstructionFilter[kReconstructionTaps - 1 - i]) << i;
    const double phaseSums[4] = {0.249892681807066, 0.250400722048325, 0.250400722048325, 0.249892681807066};
    for (int j = 0; j < 4; ++j)
    {
        double sum = 0.0;
        for (int k = 0; k < 55; ++k)
            sum += kReconstructionFilter[4 * k + j];
        EXPECT_NEAR(sum, phaseSums[j], 1e-8) << j;
    }
    // Reference taps: the ends within 1 %, the centre within 0.05 %.
    const double head[8] = {3.173947334e-05,  0.000544667244,   -2.056360245e-06, -6.932020187e-05,
                            -0.0001727044582, -0.0002163350582, -0.0001609325409, -1.361966133e-05};
    const double centre[5] = {-0.002159357071, 0.05665189028, 0.1248492002, 0.1847728491, 0.2197621763};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(kReconstructionFilter[i] / head[i], 1.0, 0.01) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(kReconstructionFilter[105 + i] / centre[i], 1.0, 5e-4) << i;
}

double steadyEstimate(const std::function<double(int)>& signal)
{
    CReconstructionEstimator e;
    double largest = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        const double est = e.estimate(signal(n));
        if (n >= 200)
            largest = std::max(largest, est);
    }
    return largest;
}

TEST(ReconstructionEstimator, EstimatesTheInterSamplePeakOnAQuarterScale)
{
    struct Case
    {
        const char* name;
        std::function<double(int)> signal;
        double estimate, tolerance;
    } cases[] = {
        {"fs/4 sine at 45 degrees", [](int n) { return std::sin(0.5 * kPi * n + 0.25 * kPi); }, 0.245, 0.002},
        {"0.49 fs sine", [](int n) { return std::sin(2.0 * kPi * 0.49 * n); }, 0.0005, 0.0005},
        {"full-scale DC", [](int) { return 1.0; }, 0.2504, 0.0001},
        {"DC beyond full scale is clamped", [](int) { return 3.0; }, 0.2504, 0.0001},
        {"square of period 40", [](int n) { return (n % 40) < 20 ? 1.0 : -1.0; }, 0.313, 0.002},
        {"silence", [](int) { return 0.0; }, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(steadyEstimate(c.signal), c.estimate, c.tolerance) << c.name;
}

// The plain polyphase convolution over a history (newest first, already clamped): y_j is the sum over k of
// h[4k + j] x[k], left to right; bound[j] is the sum of the magnitudes of its terms.
void plainPhaseOutputs(const std::vector<double>& history, double y[4], double bound[4])
{
    for (int j = 0; j < 4; ++j)
    {
        y[j] = 0.0;
        bound[j] = 0.0;
        for (int k = 0; k < CReconstructionEstimator::kHistory; ++k)
        {
            y[j] += kReconstructionFilter[4 * k + j] * history[k];
            bound[j] += std::fabs(kReconstructionFilter[4 * k + j] * history[k]);
        }
    }
}

// The folded filter, four frames to a vector, must give the plain convolution to within double rounding.
// Folding sums phase j's terms with those of its mirror 3 - j, so the rounding bound holds both magnitudes.
TEST(ReconstructionEstimator, MatchesThePlainPolyphaseConvolution)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-1.2, 1.2);
    CReconstructionEstimator e;
    std::vector<double> history(CReconstructionEstimator::kHistory, 0.0);
    const double eps = std::numeric_limits<double>::epsilon();
    for (int n = 0; n < 20000; ++n)
    {
        const double x = value(random);
        history.insert(history.begin(), std::clamp(x, -1.0, 1.0));
        history.pop_back();

        const double est = e.estimate(x);
        double plain[4], bound[4], y[4];
        plainPhaseOutputs(history, plain, bound);
        e.phaseOutputs(y);
        double largest = 0.0, largestBound = 0.0;
        for (int j = 0; j < 4; ++j)
        {
            ASSERT_NEAR(y[j], plain[j], 64.0 * eps * (bound[j] + bound[3 - j])) << n << ", phase " << j;
            largest = std::max(largest, std::fabs(plain[j]));
            largestBound = std::max(largestBound, bound[j] + bound[3 - j]);
        }
        ASSERT_NEAR(est, largest, 64.0 * eps * largestBound) << n;
    }
}

// Whole groups of four frames go through the vector lanes, the frames left over through a kernel of their
// own: however the frames are grouped into calls, mono or stereo, every estimate must be the same bits as
// with one call per frame, also across the points where the history moves back in its buffer.
TEST(ReconstructionEstimator, GivesTheSameBitsHoweverFramesAreGrouped)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-1.1, 1.1);
    const int n = 3000;
    std::vector<double> left(n), right(n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = value(random);
        right[i] = value(random);
    }
    std::vector<double> oneByOne(n);
    CReconstructionEstimator single;
    for (int i = 0; i < n; ++i)
        oneByOne[i] = single.estimate(left[i]);

    static constexpr int kRuns[] = {1, 0, 3, 32, 4, 7, 8, 33, 2, 100, 9, 31, 64, 5, 257, 6};
    std::vector<double> mono(n), inPlace(left), stereoL(n), stereoR(n), pairL(n), pairR(n);
    CReconstructionEstimator monoRuns, inPlaceRuns, runsL, runsR, framesL, framesR;
    for (int start = 0, run = 0; start < n; ++run)
    {
        const int count = std::min(kRuns[run % 16], n - start);
        monoRuns.estimateRun(left.data() + start, mono.data() + start, count);
        inPlaceRuns.estimateRun(inPlace.data() + start, inPlace.data() + start, count);
        start += count;
    }
    for (int start = 0, run = 5; start < n; ++run)
    {
        const int count = std::min(kRuns[run % 16], n - start);
        CReconstructionEstimator::estimateRunStereo(runsL, runsR, left.data() + start, right.data() + start,
                                                    stereoL.data() + start, stereoR.data() + start, count);
        start += count;
    }
    for (int i = 0; i < n; ++i)
        CReconstructionEstimator::estimateStereo(framesL, framesR, left[i], right[i], pairL[i], pairR[i]);
    EXPECT_EQ(mono, oneByOne);
    EXPECT_EQ(inPlace, oneByOne);
    EXPECT_EQ(stereoL, oneByOne);
    EXPECT_EQ(pairL, oneByOne);
    EXPECT_EQ(stereoR, pairR);

    // After reset the estimator starts from silence again, whatever its buffer held.
    monoRuns.reset();
    CReconstructionEstimator fresh;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(monoRuns.estimate(right[i]), fresh.estimate(right[i])) << i;
}

TEST(ReconstructionEstimator, PhaseOutputsLagByQuarterSamples)
{
    // Before any sample the history is silence.
    CReconstructionEstimator e;
    double y[4];
    e.phaseOutputs(y);
    EXPECT_EQ(y[0], 0.0);
    EXPECT_EQ(y[1], 0.0);
    EXPECT_EQ(y[2], 0.0);
    EXPECT_EQ(y[3], 0.0);

    // A unit impulse: phase j's output peaks when the impulse reaches tap 4k + j nearest the centre.
    e.estimate(1.0);
    double largest[4] = {};
    int at[4] = {};
    for (int n = 0; n < 55; ++n)
    {
        e.phaseOutputs(y);
        for (int j = 0; j < 4; ++j)
            if (y[j] > largest[j])
            {
                largest[j] = y[j];
                at[j] = n;
            }
        e.estimate(0.0);
    }
    // Centres 27.375, 27.125, 26.875 and 26.625 samples back.
    EXPECT_EQ(at[0], 27);
    EXPECT_EQ(at[1], 27);
    EXPECT_EQ(at[2], 27);
    EXPECT_EQ(at[3], 27);
    EXPECT_GT(largest[1], largest[0]); // 0.125 from the centre versus 0.375
    EXPECT_DOUBLE_EQ(largest[1], kReconstructionFilter[4 * 27 + 1]);
}

TEST(AutoComp, BelowItsThresholdTheAudioIsUntouched)
{
    // Peaks below +0.12 dB over full scale: Auto Comp on and off give bit-identical output.
    const int n = 48000;
    EngineTest::Stereo in{EngineTest::bandLimited(n, 0.7, 5), EngineTest::bandLimited(n, 0.7, 6)};
    CLimiterEngine off, on;
    EngineTest::applyDefaults(off);
    EngineTest::applyDefaults(on);
    on.setAutoComp(true);
    const auto a = EngineTest::render(off, in);
    const auto b = EngineTest::render(on, in);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(AutoComp, KeepsTheTruePeakNearFullScale)
{
    const int n = 48000;
    for (double overDb : {0.0, 6.0, 12.0, 18.0})
    {
        const double peak = std::pow(10.0, overDb / 20.0);
        EngineTest::Stereo in{EngineTest::bandLimited(n, peak, 21), EngineTest::bandLimited(n, peak, 22)};
        CLimiterEngine engine;
        EngineTest::applyDefaults(engine);
        engine.setAutoComp(true);
        auto out = EngineTest::render(engine, in);
        // Skip the start-up of the level history and the latency.
        out.left.erase(out.left.begin(), out.left.begin() + 2000);
        out.right.erase(out.right.begin(), out.right.begin() + 2000);
        const double tp = std::max(EngineTest::truePeak(out.left), EngineTest::truePeak(out.right));
        EXPECT_LE(20.0 * std::log10(tp), 0.35) << overDb << " dB over";
    }
}
} // namespace
