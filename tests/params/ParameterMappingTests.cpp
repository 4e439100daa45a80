/*
 * Checks the mapping between normalised values from 0 to 1 and plain values in the unit of a
 * parameter, in both directions. The first tests go through rows of the limiter table with the
 * settings used for parameters; the later ones call the mapping with ranges of their own,
 * including reversed, clamped and empty ones. Widening stretches the normalised value about 0.5
 * before a logarithmic curve is applied, and the shrink step of the inverse undoes it. The two
 * flags therefore have to be used together for a value to survive the round trip.
 */
#include "params/ParameterMapping.h"

#include "params/CParameterDescriptor.h"
#include "limiter/LimiterParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The mapping as the plug-in applies it: always widened, switches at 0.5.
float plainOf(int index, float v)
{
    // The index must be a valid row of the table; it is not checked here.
    const CParameterDescriptor& row = kLimiterParameterTable[index];
    return normalisedToPlainValue(v, row.minimum, row.maximum, row.curve, true, 0.5f);
}

struct PlainCase
{
    int index;
    float normalised;
    float plain;
};

TEST(ParameterMapping, LimiterRowsGiveExactEndsAndMidpoints)
{
    const float attackLo = 0.0519051254f;
    const float attackHi = 1.03810251f;
    const float releaseHi = 1038.10254f;
    // These are compared exactly, so the ends must come out as the very floats of the table and
    // not as results of a power function that are nearly the same. Output Gain at 0.5 has covered
    // 1 - 0.5 x 0.5 = 0.75 of its way from -18 to 0, which is -4.5.
    const std::vector<PlainCase> cases = {
        {kInputGain, 0.0f, -18.0f},
        {kInputGain, 0.5f, 0.0f},
        {kInputGain, 1.0f, 18.0f},
        {kOutputGain, 0.0f, -18.0f},
        {kOutputGain, 0.5f, -4.5f},
        {kOutputGain, 1.0f, 0.0f},
        // The widening pins the outermost 0.495 % of a logarithmic range to its ends exactly.
        {kAttack, 0.0f, attackLo},
        {kAttack, 0.00495f, attackLo},
        {kAttack, 0.99505f, attackHi},
        {kAttack, 1.0f, attackHi},
        {kRelease, 0.0f, attackLo},
        {kRelease, 0.004f, attackLo},
        {kRelease, 0.996f, releaseHi},
        {kRelease, 1.0f, releaseHi},
        // Reversed range: Release at 0 gives the longest second release, at 1 the shortest.
        {kRelease2, 0.0f, 2.0f},
        {kRelease2, 1.0f, 0.3f},
        {kEnhance, 0.5f, 62.5f},
        {kDitherType, 1.0f, 4.0f},
        {kDitherDepth, 1.0f, 10.0f},
    };
    for (const PlainCase& c : cases)
        EXPECT_EQ(plainOf(c.index, c.normalised), c.plain) << "index " << c.index << " at " << c.normalised;
}

TEST(ParameterMapping, LogarithmicMidpointIsGeometricMean)
{
    EXPECT_NEAR(plainOf(kAttack, 0.5f), 0.2321f, 0.00005f);
    // Widening leaves 0.5 where it is, so the midpoint is the square root of the product of the
    // ends, whichever end is the larger.
    EXPECT_FLOAT_EQ(plainOf(kRelease, 0.5f), std::sqrt(0.0519051254f * 1038.10254f));
    EXPECT_FLOAT_EQ(plainOf(kRelease2, 0.5f), std::sqrt(2.0f * 0.3f));
    // Just inside the pinned ends the value moves off them.
    EXPECT_GT(plainOf(kAttack, 0.0051f), 0.0519051254f);
    // 0.9949 widens to 0.5 + 0.4949 x 1.01 = 0.999849, just short of the clamp.
    EXPECT_LT(plainOf(kAttack, 0.9949f), 1.03810251f);
}

TEST(ParameterMapping, WidenRangeStretchesAboutTheMiddleAndClamps)
{
    EXPECT_EQ(widenRangeValue(0.5f), 0.5f);
    // The stretch factor is 1.01: 0.5 - 0.25 x 1.01 = 0.2475.
    EXPECT_FLOAT_EQ(widenRangeValue(0.25f), 0.2475f);
    EXPECT_FLOAT_EQ(widenRangeValue(0.75f), 0.7525f);
    // 0.5 - 0.49505 x 1.01 is just below 0 and is clamped, which is where the pinned 0.495 % at
    // each end comes from.
    EXPECT_EQ(widenRangeValue(0.00495f), 0.0f);
    EXPECT_EQ(widenRangeValue(0.99505f), 1.0f);
    EXPECT_EQ(widenRangeValue(-3.0f), 0.0f);
    EXPECT_EQ(widenRangeValue(3.0f), 1.0f);
}

TEST(ParameterMapping, SwitchIsOnOnlyAboveTheThreshold)
{
    struct SwitchCase
    {
        int curve;
        float normalised;
        float plain;
    };
    // The threshold itself is still off. Curve numbers that name no curve, here 99 and -1, are
    // treated as switches.
    const std::vector<SwitchCase> cases = {
        {kCurveSwitch, 0.0f, 0.0f}, {kCurveSwitch, 0.5f, 0.0f}, {kCurveSwitch, 0.5000001f, 1.0f},
        {kCurveSwitch, 1.0f, 1.0f}, {99, 0.5f, 0.0f},           {99, 0.75f, 1.0f},
        {-1, 0.75f, 1.0f},
    };
    for (const SwitchCase& c : cases)
        EXPECT_EQ(normalisedToPlainValue(c.normalised, 0.0f, 1.0f, c.curve, true, 0.5f), c.plain)
            << "curve " << c.curve << " at " << c.normalised;
    // The result is the switch state itself, not a point of the range.
    EXPECT_EQ(normalisedToPlainValue(0.9f, 5.0f, 7.0f, kCurveSwitch, false, 0.5f), 1.0f);
    // The threshold comes from the caller: 0.4 is on here because it is above 0.3.
    EXPECT_EQ(normalisedToPlainValue(0.4f, 5.0f, 7.0f, kCurveSwitch, false, 0.3f), 1.0f);
}

struct CurveCase
{
    int curve;
    float minimum;
    float maximum;
    float normalised;
    float plain;
};

TEST(ParameterMapping, EveryCurveMapsAsDefined)
{
    // Reversed ranges mirror the curve: ease-out from 0 to 1 gives 1 - 0.75 x 0.75 = 0.4375 at
    // 0.25, and from 1 to 0 it gives 1 - 0.25 x 0.25 = 0.9375. The reciprocal is 1 / (1 - v), or 1
    // / v when reversed, whatever the ends are. So 0.1 gives 1.11, which a range starting at 2
    // lifts to 2, and 0.95 gives 20, which a range ending at 10 holds at 10.
    const std::vector<CurveCase> cases = {
        // w = -0.505: the lower half of the range scaled by w squared.
        {kCurveCentreSquare, -10.0f, 10.0f, 0.25f, -2.55025f},
        {kCurveCentreSquare, -10.0f, 10.0f, 0.5f, 0.0f},
        {kCurveCentreSquare, 0.0f, 8.0f, 0.75f, 5.02005f},
        {kCurveCentreSquare, -10.0f, 10.0f, 1.0f, 10.0f}, // beyond the end before clamping
        {kCurveCentreSquare, 10.0f, -10.0f, 0.25f, 2.55025f},
        {kCurveLogarithmic, 1.0f, 100.0f, 0.5f, 10.0f},
        {kCurveLogarithmic, 100.0f, 1.0f, 0.25f, 31.6227766f},
        {kCurveLinear, 2.0f, 4.0f, 0.25f, 2.5f},
        {kCurveLinear, 4.0f, 2.0f, 0.25f, 3.5f},
        {kCurveEaseOut, 0.0f, 1.0f, 0.25f, 0.4375f},
        {kCurveEaseOut, 1.0f, 0.0f, 0.25f, 0.9375f},
        {kCurveReciprocal, 1.0f, 10.0f, 0.0f, 1.0f},
        {kCurveReciprocal, 1.0f, 10.0f, 0.5f, 2.0f},
        {kCurveReciprocal, 1.0f, 10.0f, 0.95f, 10.0f},
        {kCurveReciprocal, 1.0f, 10.0f, 1.0f, 10.0f},
        {kCurveReciprocal, 10.0f, 1.0f, 0.5f, 2.0f},
        {kCurveReciprocal, 10.0f, 1.0f, 0.0f, 10.0f},
        {kCurveReciprocal, 2.0f, 10.0f, 0.1f, 2.0f}, // below the range before clamping
        {kCurveLinear, 0.0f, 10.0f, 1.5f, 10.0f},
        {kCurveLinear, 0.0f, 10.0f, -0.5f, 0.0f},
    };
    // Widening is off here, so the logarithmic rows show the bare curve. The centre-square curve
    // carries the factor 1.01 in its own formula and does not depend on the flag.
    for (const CurveCase& c : cases)
        EXPECT_NEAR(normalisedToPlainValue(c.normalised, c.minimum, c.maximum, c.curve, false, 0.5f), c.plain,
                    1e-5f * std::fmax(1.0f, std::fabs(c.plain)))
            << "curve " << c.curve << " range " << c.minimum << ".." << c.maximum << " at " << c.normalised;
}

TEST(ParameterMapping, EveryCurveInvertsInBothDirections)
{
    struct Range
    {
        int curve;
        float minimum;
        float maximum;
        float firstNormalised; // the part of 0..1 that maps inside the range without clamping
        float lastNormalised;
    };
    // A clamped value has lost its position and cannot be mapped back, so each row stays inside
    // the part that is not clamped. The reciprocal from 1 to 20 reaches its end at 1 / (1 - 0.95)
    // = 20, hence 0.95; reversed, the limit moves to 0.05. The curves stretched by 1.01 leave out
    // 0.005 at both ends.
    const std::vector<Range> ranges = {
        {kCurveCentreSquare, -18.0f, 6.0f, 0.005f, 0.995f},
        {kCurveCentreSquare, 6.0f, -18.0f, 0.005f, 0.995f},
        {kCurveLogarithmic, 0.0519051254f, 1038.10254f, 0.005f, 0.995f},
        {kCurveLogarithmic, 2.0f, 0.3f, 0.005f, 0.995f},
        {kCurveLinear, -18.0f, 18.0f, 0.0f, 1.0f},
        {kCurveLinear, 10.0f, 0.0f, 0.0f, 1.0f},
        {kCurveEaseOut, -18.0f, 0.0f, 0.0f, 1.0f},
        {kCurveEaseOut, 0.0f, -18.0f, 0.0f, 1.0f},
        {kCurveReciprocal, 1.0f, 20.0f, 0.0f, 0.95f},
        {kCurveReciprocal, 20.0f, 1.0f, 0.05f, 1.0f},
    };
    for (const Range& r : ranges)
    {
        for (int step = 0; step <= 20; ++step)
        {
            // Walks 21 evenly spaced points with both limits included; step 10 of 0.005 to 0.995
            // is 0.5.
            const float v =
                r.firstNormalised + (r.lastNormalised - r.firstNormalised) * static_cast<float>(step) / 20;
            const float plain = normalisedToPlainValue(v, r.minimum, r.maximum, r.curve, true, 0.5f);
            EXPECT_NEAR(plainToNormalisedValue(plain, r.minimum, r.maximum, r.curve, true), v, 2e-5f)
                << "curve " << r.curve << " range " << r.minimum << ".." << r.maximum << " at " << v;
        }
    }
}

TEST(ParameterMapping, TypedLogarithmicValuesMapBackToThemselves)
{
    const CParameterDescriptor& release = kLimiterParameterTable[kRelease];
    for (float plain : {0.06f, 0.5f, 1.0f, 7.3f, 100.0f, 500.0f, 1000.0f})
    {
        // The last argument turns on the shrink step, the counterpart of the widening in plainOf.
        const float normalised =
            plainToNormalisedValue(plain, release.minimum, release.maximum, release.curve, true);
        EXPECT_NEAR(plainOf(kRelease, normalised), plain, plain * 2e-6f) << plain;
    }
    // Without the shrink step the widened mapping misses the typed value.
    const float unshrunk =
        plainToNormalisedValue(1.0f, release.minimum, release.maximum, release.curve, false);
    // 1 ms lies at about 0.2987 of the range. Widening moves that to about 0.2967, which is about
    // 0.98 ms, a miss far above the limit.
    EXPECT_GT(std::fabs(plainOf(kRelease, unshrunk) - 1.0f), 1e-3f);
}

TEST(ParameterMapping, PlainToNormalisedStaysWithinZeroToOne)
{
    for (int curve :
         {kCurveCentreSquare, kCurveLogarithmic, kCurveLinear, kCurveSwitch, kCurveEaseOut, kCurveReciprocal})
    {
        for (bool reversed : {false, true})
        {
            // Both ends are positive, because the same range is also used for the logarithmic and
            // reciprocal curves.
            const float minimum = reversed ? 20.0f : 1.0f;
            const float maximum = reversed ? 1.0f : 20.0f;
            const float atMinimum = plainToNormalisedValue(minimum, minimum, maximum, curve, true);
            const float atMaximum = plainToNormalisedValue(maximum, minimum, maximum, curve, true);
            // In the reversed range -1000 lies beyond the maximum, not the minimum, which is why
            // the comparisons below swap the two. It is also a value without a logarithm, and
            // still has to give a usable position.
            const float below = plainToNormalisedValue(-1000.0f, minimum, maximum, curve, true);
            const float above = plainToNormalisedValue(1000.0f, minimum, maximum, curve, true);
            SCOPED_TRACE(testing::Message() << "curve " << curve << (reversed ? " reversed" : ""));
            EXPECT_LT(atMinimum, atMaximum);
            // Values beyond an end map at least as far out as the end itself, and never beyond 0 and 1.
            EXPECT_GE(reversed ? below : above, atMaximum);
            EXPECT_LE(reversed ? above : below, atMinimum);
            // The bounds also catch NaN, since each comparison with NaN is false and fails the
            // check.
            for (float v : {atMinimum, atMaximum, below, above})
            {
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
        }
        // An empty range has no position in it; the result must still be a normalised value, not NaN.
        const float empty = plainToNormalisedValue(3.0f, 3.0f, 3.0f, curve, true);
        EXPECT_GE(empty, 0.0f) << "curve " << curve;
        EXPECT_LE(empty, 1.0f) << "curve " << curve;
    }
}
} // namespace
