#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The state a new or reset engine starts in, and the level window at every rate.
namespace
{
using EngineTest::Stereo;

enum class ESetting
{
    defaults,
    autoComp,
    kneeSlowReleaseAutoGainOff,
    enhance
};

void configure(CLimiterEngine& engine, ESetting setting)
{
    switch (setting)
    {
    case ESetting::defaults:
        break;
    case ESetting::autoComp:
        engine.setAutoComp(true);
        break;
    case ESetting::kneeSlowReleaseAutoGainOff:
        engine.setAutoGain(false);
        engine.setSoftKnee(6.0);
        engine.setRelease(300.0, 0.3);
        break;
    case ESetting::enhance:
        engine.setSafeMode(false);
        engine.setEnhance(1.1);
        break;
    }
}

Stereo withSilenceBefore(const Stereo& in, int silence)
{
    Stereo out{std::vector<float>(silence, 0.0f), std::vector<float>(silence, 0.0f)};
    out.left.insert(out.left.end(), in.left.begin(), in.left.end());
    out.right.insert(out.right.end(), in.right.begin(), in.right.end());
    return out;
}

double largestDifference(const Stereo& a, const Stereo& b, int offsetInB)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        worst = std::max(worst, std::fabs(double(a.left[i]) - b.left[i + offsetInB]));
        worst = std::max(worst, std::fabs(double(a.right[i]) - b.right[i + offsetInB]));
    }
    return worst;
}

// Many hosts run a plug-in on silence before playback or an export range starts; others do not. Either way
// the material must come out the same, and so after a reset that follows other material.
TEST(EngineStart, LeadingSilenceOrEarlierMaterialChangesNothing)
{
    for (double rate : {44100.0, 96000.0, 192000.0})
        for (ESetting setting : {ESetting::defaults, ESetting::autoComp, ESetting::kneeSlowReleaseAutoGainOff,
                                 ESetting::enhance})
        {
            const int n = static_cast<int>(rate / 4);
            const Stereo material{EngineTest::bandLimited(n, 2.0, 5), EngineTest::bandLimited(n, 1.0, 6)};
            const int silence = static_cast<int>(2 * rate);
            CLimiterEngine alone, afterSilence, afterOther;
            for (CLimiterEngine* e : {&alone, &afterSilence, &afterOther})
            {
                EngineTest::applyDefaults(*e, rate);
                configure(*e, setting);
            }
            const Stereo a = EngineTest::render(alone, material);
            const Stereo b = EngineTest::render(afterSilence, withSilenceBefore(material, silence));
            EngineTest::render(afterOther,
                               {EngineTest::bandLimited(n, 8.0, 7), EngineTest::bandLimited(n, 8.0, 8)});
            afterOther.reset();
            const Stereo c = EngineTest::render(afterOther, material);
            EXPECT_LE(largestDifference(a, b, silence), 1e-6)
                << rate << " Hz, setting " << static_cast<int>(setting);
            EXPECT_LE(largestDifference(a, c, 0), 1e-6)
                << rate << " Hz, setting " << static_cast<int>(setting);
        }
}

// The plug-in builds a new engine at the first start at most rates and after every rate or channel change,
// and applies its parameters after reset. That engine must render what a long-running one renders.
TEST(EngineStart, ARebuiltEngineRendersWhatAResetOneRenders)
{
    for (double rate : {48000.0, 96000.0})
    {
        const int n = 20000;
        const Stereo loud{EngineTest::sine(n, 1000.0 / rate, 0.9), EngineTest::sine(n, 1000.0 / rate, 0.9)};
        CLimiterEngine rebuilt, running;
        rebuilt.setSampleRate(rate);
        rebuilt.reset();
        EngineTest::applyDefaults(running, rate);
        for (CLimiterEngine* e : {&rebuilt, &running})
        {
            e->setInputGain(8.0);    // +18 dB
            e->setOutputGain(0.125); // -18 dB
            e->setAttack(EngineTest::kShortestMs);
            e->setRelease(EngineTest::kShortestMs, 2.0);
            e->setSoftKnee(0.0);
            e->setEnhance(0.0);
            e->setAutoGain(true);
            e->setSafeMode(true);
            e->setDitherOff(true);
        }
        running.reset();
        const Stereo a = EngineTest::render(rebuilt, loud);
        const Stereo b = EngineTest::render(running, loud);
        EXPECT_EQ(a.left, b.left) << rate;
        float peak = 0.0f;
        for (float x : a.left)
            peak = std::max(peak, std::fabs(x));
        EXPECT_LE(peak, 0.125f * 1.000001f) << rate; // the ceiling from the first sample
    }
}

TEST(EngineStart, AQuietSignalSeesNoReductionFromItsFirstSample)
{
    CLimiterEngine engine;
    EngineTest::applyDefaults(engine);
    engine.setSafeMode(false);
    const int n = 2048;
    const Stereo in{EngineTest::sine(n, 1000.0 / 48000.0, 0.1), EngineTest::sine(n, 1000.0 / 48000.0, 0.1)};
    const Stereo out = EngineTest::render(engine, in);
    EXPECT_GE(engine.meter(kMeterGainMinimum).load(), -1e-12);
    for (int i = 104; i < n; ++i)
        ASSERT_NEAR(out.left[i], in.left[i - 104], 2e-5) << i; // the DC blocker's trace only
}

// A lone peak holds the reduction for 6 x rate factor samples, the same 0.125 ms at 48, 96 and 192 kHz.
TEST(EngineStart, TheLevelWindowSpansTheSameTimeAtEveryRate)
{
    struct Case
    {
        double rate;
        int window;
    } cases[] = {{44100.0, 6}, {48000.0, 6}, {96000.0, 12}, {192000.0, 24}};
    for (const Case& c : cases)
    {
        CLimiterEngine engine;
        EngineTest::applyDefaults(engine, c.rate);
        EXPECT_EQ(engine.getGainComputer().getWindowLength(), c.window) << c.rate;
        CGainComputer g;
        g.setSampleRate(c.rate);
        g.setWindowLength(c.window);
        g.reset();
        g.setAttack(EngineTest::kShortestMs);
        g.setRelease(EngineTest::kShortestMs, 2.0);
        double G;
        g.computeGain(0.5, G);
        double previous = g.getMainEnvelope().getState();
        int rising = 1;
        for (int i = 0; i < 4 * c.window; ++i)
        {
            g.computeGain(1e-3, G);
            rising += g.getMainEnvelope().getState() > previous;
            previous = g.getMainEnvelope().getState();
        }
        EXPECT_EQ(rising, c.window) << c.rate;
    }
}

// The engine takes its gain values a run at a time; they must be those of one step per sample, for every
// window length (the ones the rates give and others) and run length, across changes of the length.
TEST(EngineStart, RunsOfGainStepsMatchSingleSteps)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> level(-0.9, 0.1);
    for (int window : {1, 5, 6, 12, 17, 24})
    {
        CGainComputer runs, single;
        for (CGainComputer* g : {&runs, &single})
        {
            g->setSampleRate(96000.0);
            g->setWindowLength(6);
            g->reset();
            g->setAttack(2.0);
            g->setRelease(50.0, 1.0);
            g->setSoftKnee(3.0);
            g->setAutoGain(true);
        }
        const CGainComputer::Settings s = runs.loadSettings();
        for (int round = 0; round < 300; ++round)
        {
            if (round == 40)
            {
                runs.setWindowLength(window);
                single.setWindowLength(window);
            }
            const int n = 1 + round % CGainComputer::kMaxRun;
            double levels[CGainComputer::kMaxRun], values[CGainComputer::kMaxRun];
            for (int i = 0; i < n; ++i)
                levels[i] = level(random);
            runs.stepLevels(levels, values, n, s);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(values[i], single.stepLevel(levels[i], s)) << window << " " << round << " " << i;
        }
    }
}

// A band-limited click 20 dB over full scale with Safe Mode off: what leaks past the look-ahead is about the
// same at every rate.
TEST(EngineStart, AClickLeaksAboutTheSameAtEveryRate)
{
    double at48 = 0.0;
    for (double rate : {48000.0, 96000.0, 192000.0})
    {
        const int n = static_cast<int>(rate / 4);
        std::vector<float> click(n, 0.0f);
        const int half = static_cast<int>(0.001 * rate);
        for (int k = -half; k <= half; ++k)
        {
            const double x = 2.0 * 20000.0 * k / rate;
            const double sinc = k == 0 ? 1.0 : std::sin(EngineTest::kPi * x) / (EngineTest::kPi * x);
            const double window = 0.42 + 0.5 * std::cos(EngineTest::kPi * k / half) +
                                  0.08 * std::cos(2.0 * EngineTest::kPi * k / half);
            click[n / 2 + k] = static_cast<float>(10.0 * sinc * window);
        }
        CLimiterEngine engine;
        EngineTest::applyDefaults(engine, rate);
        engine.setSafeMode(false);
        const Stereo out = EngineTest::render(engine, {click, click});
        float peak = 0.0f;
        for (float x : out.left)
            peak = std::max(peak, std::fabs(x));
        const double db = 20.0 * std::log10(peak);
        if (rate == 48000.0)
            at48 = db;
        EXPECT_NEAR(db, at48, 0.5) << rate;
    }
}
} // namespace
