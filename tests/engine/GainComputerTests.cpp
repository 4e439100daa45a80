#include "engine/CAutoComp.h"
#include "engine/CEnvelopeFollower.h"
#include "engine/CGainComputer.h"
#include "engine/LogUnitRuns.h"
#include "engine/LogUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
constexpr double kDb = 0.00519051;         // log units per dB
constexpr double kShortest = 0.0519051254; // ms

double levelOfAmplitude(double x)
{
    return std::log10(x) * 0.10381025297867275;
}

void configure(CGainComputer& g, double kneeDb = 0.0)
{
    g.setSampleRate(48000.0);
    g.reset();
    g.setAttack(kShortest);
    g.setRelease(kShortest, 2.0);
    g.setSoftKnee(kneeDb);
}

TEST(GainComputer, KneeShapesTheOverAroundTheThreshold)
{
    const double a = 10.0 * 0.005190513;
    struct Case
    {
        double kneeDb, distance, over;
    } cases[] = {
        {10.0, 0.0, a / 4.0},                   // at the threshold: 2.5 dB
        {10.0, -a, 0.0},                        // the knee starts a below the threshold
        {10.0, -2.0 * a, 0.0},    {10.0, a, a}, // and joins over = d at a above it
        {10.0, 2.0 * a, 2.0 * a}, {10.0, a / 2.0, (1.5 * a) * (1.5 * a) / (4.0 * a)},
        {0.0, -1e-6, 0.0}, // no knee: a hard threshold
        {0.0, 1e-6, 1e-6},        {0.0, 3.0 * kDb, 3.0 * kDb},
    };
    for (const Case& c : cases)
    {
        CGainComputer g;
        configure(g, c.kneeDb);
        EXPECT_NEAR(g.overFor(c.distance), c.over, 1e-15) << "knee " << c.kneeDb << " d " << c.distance;
    }
}

TEST(GainComputer, SingleSamplePeakIsSeenForSixSamples)
{
    CGainComputer g;
    configure(g);
    double G;
    for (int i = 0; i < 4000; ++i) // let the initial level history and its release run out
        g.computeGain(1e-3, G);
    const double over = levelOfAmplitude(0.5) + CGainComputer::kThresholdOffset;
    g.computeGain(0.5, G);
    // The main envelope rises on each of the six samples that hold the peak in the window and on no other.
    double previous = g.getMainEnvelope().getState();
    int rising = 1;
    for (int i = 0; i < 12; ++i)
    {
        g.computeGain(1e-3, G);
        const double now = g.getMainEnvelope().getState();
        if (now > previous)
            ++rising;
        previous = now;
    }
    EXPECT_EQ(rising, 6);
    EXPECT_GT(previous, 0.9 * over);
    EXPECT_LT(previous, over);
}

TEST(GainComputer, ConstantOverSettlesAtTheThreshold)
{
    for (double amplitude : {0.2, 0.5, 1.0, 4.0})
    {
        CGainComputer g;
        configure(g);
        double G = 0.0, gain = 0.0;
        for (int i = 0; i < 48000; ++i)
            gain = g.computeGain(amplitude, G);
        EXPECT_NEAR(amplitude * gain, 0.125, 1e-6) << amplitude;
        EXPECT_NEAR(-G, levelOfAmplitude(amplitude) + CGainComputer::kThresholdOffset, 1e-9);
    }
}

TEST(GainComputer, GainReturnsToUnityAndNeverExceedsIt)
{
    CGainComputer g;
    configure(g);
    double G, gain = 0.0;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> level(0.0, 2.0);
    for (int i = 0; i < 20000; ++i)
    {
        gain = g.computeGain(level(random), G);
        ASSERT_LE(gain, 1.0);
    }
    for (int i = 0; i < 48000; ++i)
        gain = g.computeGain(0.01, G);
    EXPECT_GE(gain, std::exp2(-32.0 * 1e-12));
    EXPECT_LT(g.getMainEnvelope().getState(), 1e-12);
}

TEST(GainComputer, AutoGainHoldsTheSlowEnvelopeBase)
{
    // A steady 3 dB over: the slow envelope converges to 3 dB minus the release offset and the main envelope
    // is never fed less than that.
    CGainComputer g;
    configure(g);
    g.setAutoGain(true);
    const double amplitude = 0.125 * std::pow(10.0, 3.0 / 20.0);
    double G;
    for (int i = 0; i < 10 * 48000; ++i)
        g.computeGain(amplitude, G);
    const double over = levelOfAmplitude(amplitude) + CGainComputer::kThresholdOffset;
    EXPECT_NEAR(g.getSlowEnvelope().getState(), over - 2.0 * 0.00519051, 1e-6);
    for (int i = 0; i < 2000; ++i)
        g.computeGain(1e-4, G);
    // Short release, but the base stays: the slow envelope takes seconds to let go.
    EXPECT_GT(g.getMainEnvelope().getState(), 0.5 * (over - 2.0 * 0.00519051));
}

TEST(GainComputer, ReleaseChangeKeepsTheAccelerationFactor)
{
    CGainComputer g;
    configure(g);
    double G;
    for (int i = 0; i < 4000; ++i)
        g.computeGain(1e-3, G);
    for (int i = 0; i < 10; ++i)
        g.computeGain(1.0, G);
    for (int i = 0; i < 30; ++i)
        g.computeGain(1e-3, G);
    const double speed = g.getMainEnvelope().getSpeed();
    const double before = g.getMainEnvelope().getState();
    g.setRelease(1000.0, 0.3);
    g.computeGain(1e-3, G);
    EXPECT_GT(g.getMainEnvelope().getSpeed(), speed);
    // The new, slower release applies at once with the factor reached so far (the input over is now 0).
    const double f = before + CGainComputer::kEnvelopeBias;
    const double release = -(1.0 / 48000.0) / (1000.0 * 19.26591972 * 0.001) * 19.26591972;
    EXPECT_DOUBLE_EQ(g.getMainEnvelope().getState(), f + release * speed * f);
}

TEST(EnvelopeFollower, LinearRiseIsBoundedAndAccelerationRestartsOnRise)
{
    CEnvelopeFollower e;
    e.setAccelerationStep(0.25);
    EXPECT_EQ(e.stepLinearLinear(1.0, 0.1, -0.5), 0.0); // returns the previous value
    EXPECT_DOUBLE_EQ(e.getState(), 0.1);
    EXPECT_DOUBLE_EQ(e.getSpeed(), 0.25);
    for (int i = 0; i < 20; ++i)
        e.stepLinearLinear(1.0, 0.1, -0.5);
    EXPECT_DOUBLE_EQ(e.getState(), 1.0); // never above the input
    for (int i = 0; i < 10; ++i)
        e.stepLinearLinear(-10.0, 0.1, -0.5);
    EXPECT_DOUBLE_EQ(e.getSpeed(), CEnvelopeFollower::kSpeedCap);
    e.stepLinearLinear(10.0, 0.1, -0.5);
    EXPECT_DOUBLE_EQ(e.getSpeed(), 0.25);
}

// The faster log2/exp2 forms must agree with the plain formulas to double rounding.
TEST(LogUnits, AgreeWithThePlainFormulas)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-28.0, 4.0);
    std::uniform_real_distribution<double> gain(-1.0, 0.1);
    std::uniform_real_distribution<double> nearOne(-1e-3, 1e-3);
    for (int i = 0; i < 400000; ++i)
    {
        const double x = i % 4 == 0 ? 1.0 + nearOne(random) : std::pow(10.0, exponent(random));
        const double plain = std::log10(x) * 0.10381025297867275;
        ASSERT_NEAR(LogUnits::levelOf(x), plain,
                    4.0 * std::numeric_limits<double>::epsilon() * std::fabs(plain) + 1e-17)
            << x;
        const double G = gain(random);
        const double plainGain = std::pow(2.0, 32.0 * G);
        ASSERT_NEAR(LogUnits::gainOf(G), plainGain, 2.0 * std::numeric_limits<double>::epsilon() * plainGain)
            << G;
    }
}

// The run forms evaluate the same operations in vector lanes: every result must match the per-sample
// function bit for bit, for every run length (partial groups included) and at the edges of the ranges.
TEST(LogUnits, RunFormsMatchThePerSampleFunctionsExactly)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> exponent(-40.0, 6.0);
    std::uniform_real_distribution<double> gain(-40.0, 40.0);
    const double edgePeaks[] = {0.0,
                                1e-8,
                                1e-8 * (1.0 + 1e-15),
                                1.0,
                                std::sqrt(2.0),
                                0.5 * std::sqrt(2.0),
                                std::nextafter(std::sqrt(2.0), 0.0),
                                1e300,
                                -1.0};
    const double edgeGains[] = {
        0.0,        -1022.0 / 32.0, std::nextafter(-1022.0 / 32.0, 0.0),      1023.0 / 32.0,
        1e3,        -1e3,           std::numeric_limits<double>::quiet_NaN(), 1.0 / 64.0,
        -1.0 / 64.0};
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int round = 0; round < 4000; ++round)
    {
        const int n = round % 33;
        double peaks[32], gains[32], levels[32], autoLevels[32], limited[32];
        for (int i = 0; i < n; ++i)
        {
            peaks[i] = (round + i) % 7 == 0 ? edgePeaks[(round + i) % 9] : std::pow(10.0, exponent(random));
            gains[i] = (round + i) % 5 == 0 ? edgeGains[(round + i) % 9] : gain(random) / 32.0;
        }
        LogUnitRuns::levelsOf(peaks, levels, n, 1.0, 0.0);
        LogUnitRuns::levelsOf(peaks, autoLevels, n, 2.0, CAutoComp::kLevelOffset);
        LogUnitRuns::limitedGainsOf(gains, limited, n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE(same(levels[i], CGainComputer::levelOf(peaks[i]))) << peaks[i];
            ASSERT_TRUE(same(autoLevels[i], CAutoComp::levelOf(peaks[i]))) << peaks[i];
            ASSERT_TRUE(same(limited[i], CGainComputer::gainFor(gains[i]))) << gains[i];
            ASSERT_TRUE(same(limited[i], CAutoComp::gainOf(gains[i]))) << gains[i];
        }
    }
}
} // namespace
