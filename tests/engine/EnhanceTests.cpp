/*
 * Checks the enhance stage first on its own, through its coefficients, envelope and curve, and
 * then inside a whole engine. The helpers set rate, Safe Mode and amount and hand back the
 * resulting coefficients, which the static shape function applies to one sample and one level. The
 * shaper tests compare against worked values with room for little more than rounding, while the
 * engine test judges signs alone.
 */
#include "EngineTestSupport.h"

#include "engine/CEnhanceShaper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void configure(CEnhanceShaper& s, double amount, bool safeMode)
{
    s.setSampleRate(48000.0);
    s.setSafeMode(safeMode);
    s.setEnhance(amount);
}

CEnhanceShaper::Curve curveFor(double amount, bool safeMode)
{
    CEnhanceShaper s;
    configure(s, amount, safeMode);
    return s.loadCurve();
}

TEST(EnhanceShaper, CoefficientsFollowAmountAndSafeMode)
{
    // At amount 0.6 with Safe Mode off, 0.4 stays dry and wet is 0.6 / 2 = 0.3. With it on, k1 is
    // 0.4, k2 is 1 - 0.4 / 2 = 0.8 and nothing stays dry.
    struct Case
    {
        double amount;
        bool safe;
        double k1, k2, wet, dry;
    } cases[] = {
        {0.6, false, 0.0, 1.0, 0.3, 0.4}, {0.6, true, 0.4, 0.8, 0.5, 0.0},   {0.0, false, 0.0, 1.0, 0.0, 1.0},
        {0.0, true, 1.0, 0.5, 0.5, 0.0},  {1.25, false, 0.0, 1.0, 0.5, 0.0}, {1.25, true, 0.0, 1.0, 0.5, 0.0},
    };
    for (const Case& c : cases)
    {
        const CEnhanceShaper::Curve curve = curveFor(c.amount, c.safe);
        EXPECT_NEAR(curve.k1, c.k1, 1e-15) << c.amount << " " << c.safe;
        EXPECT_NEAR(curve.k2, c.k2, 1e-15);
        EXPECT_NEAR(curve.wet, c.wet, 1e-15);
        EXPECT_NEAR(curve.dry, c.dry, 1e-15);
    }
    // Switching Safe Mode re-derives the curve from the stored amount.
    CEnhanceShaper s;
    configure(s, 0.6, false);
    s.setSafeMode(true);
    EXPECT_NEAR(s.loadCurve().k2, 0.8, 1e-15);
}

TEST(EnhanceShaper, AboveFullEnhanceOnlyTheRiseSlows)
{
    CEnhanceShaper full, most;
    configure(full, 1.0, false);
    configure(most, 1.25, false);
    // The scale is (1.25 - 1) x 16 + 1 = 5.
    EXPECT_DOUBLE_EQ(most.getRateScale(), 5.0);
    // From 0, the linear rise reaches 1/(0.06 x 48000 x scale) after one step.
    full.stepEnvelope(1.0);
    most.stepEnvelope(1.0);
    EXPECT_DOUBLE_EQ(full.getEnvelope().getState(), 1.0 / 0.06 / 48000.0);
    EXPECT_DOUBLE_EQ(most.getEnvelope().getState() * 5.0, full.getEnvelope().getState());
}

TEST(EnhanceShaper, CurveValues)
{
    const auto offCurve = curveFor(0.0, false);
    const auto safeCurve = curveFor(0.0, true);
    const auto fullCurve = curveFor(1.0, false);
    // The curve works on v = 4d. With d = 0.2, v is 0.8 and the safe curve gives 0.5 x (1 - 0.8) x
    // 0.8 = 0.08, its last factor 0.8 + 0.5 being clipped to 1. The product v(1 - |v|) peaks at d
    // = 0.125 and reaches zero at d = 0.25.
    struct Case
    {
        const char* name;
        CEnhanceShaper::Curve curve;
        double d, l, out;
    } cases[] = {
        {"safe, quiet: gain 1", safeCurve, 1e-6, 0.0, 1e-6 * (1.0 - 4e-6) * (4e-6 + 0.5) * 2.0},
        {"safe, at the ceiling", safeCurve, 0.125, 0.0, 0.125},
        {"full, at the ceiling", fullCurve, -0.125, 0.3, -0.125},
        {"safe, falling side kept", safeCurve, 0.2, 0.0, 0.5 * (1.0 - 0.8) * 0.8},
        {"safe, |v| = 1", safeCurve, 0.25, 0.0, 0.0},
        {"safe, |v| > 1 stays at zero", safeCurve, 0.4, 0.0, 0.0},
        {"full, |v| > 1 stays at zero", fullCurve, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CEnhanceShaper::shape(c.d, c.l, c.curve), c.out, 1e-15) << c.name;
    // With Enhance 0 and Safe Mode off the stage is exactly the delayed input, whatever the level.
    for (double d : {1e-12, -0.01, 0.125, -0.4, 3.0, -100.0})
        for (double l : {0.0, 0.3, 0.707})
            EXPECT_EQ(CEnhanceShaper::shape(d, l, offCurve), d);
}

TEST(EnhanceShaper, SineAtTheCeilingKeepsItsPeak)
{
    for (bool safe : {false, true})
    {
        CEnhanceShaper s;
        configure(s, 1.0, safe);
        const auto curve = s.loadCurve();
        double peak = 0.0;
        // A period of 40 samples lands exactly on the crests, at n = 10 and n = 30, so the input
        // really reaches 0.125.
        for (int n = 0; n < 4800; ++n)
        {
            const double d = 0.125 * std::sin(2.0 * EngineTest::kPi * n / 40.0);
            const double l = s.stepEnvelope(std::fabs(d));
            peak = std::max(peak, std::fabs(CEnhanceShaper::shape(d, l, curve)));
        }
        EXPECT_NEAR(peak, 0.125, 1e-12) << safe;
    }
}

// Overs far beyond the internal ceiling reach the shaper when the attack is long; where the curve is in use
// they must not come out with their sign inverted.
TEST(EnhanceShaper, EngineNeverInvertsLargeOvers)
{
    for (double enhance : {0.0, 1.0})
    {
        CLimiterEngine engine;
        EngineTest::applyDefaults(engine);
        engine.setAttack(1.03810251); // the longest attack
        engine.setEnhance(enhance);
        const int n = 9600;
        EngineTest::Stereo in{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
        for (int i = 4800; i < n; ++i)
            in.left[i] = in.right[i] = static_cast<float>(7.0 * std::sin(2.0 * EngineTest::kPi * i / 48.0));
        const auto out = EngineTest::render(engine, in);
        int checked = 0;
        // The output lags by 104 samples, so the loop stops early enough for i + 104 to stay
        // inside the block.
        for (int i = 4800; i < n - 104; ++i)
        {
            if (std::fabs(in.left[i]) < 1.0)
                continue;
            const float o = out.left[i + 104];
            ASSERT_TRUE(o == 0.0f || (o > 0.0f) == (in.left[i] > 0.0f)) << i << " " << in.left[i] << " " << o;
            ++checked;
        }
        // The sine moves 7.5 degrees per sample, so 42 of every 48 samples reach full scale, about
        // 4100 in all. The floor keeps the test from passing because everything was skipped.
        EXPECT_GT(checked, 1000);
    }
}
} // namespace
