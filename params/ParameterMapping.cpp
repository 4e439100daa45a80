#include "params/ParameterMapping.h"

#include "params/CParameterDescriptor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Stretch of widenRangeValue and of the centre-square curve, and the float nearest to its inverse.
constexpr double kWiden = 1.01;
constexpr double kShrink = 0.990099f;

// The mapping runs in double and rounds once at the end, so that the ends of a range come out as the exact
// float constants of the table (lo * (hi / lo) in float can miss hi by one step).
double clampToRange(double x, double lo, double hi)
{
    return std::min(std::max(x, lo), hi);
}
} // namespace

float widenRangeValue(float v)
{
    const double widened = ((2.0 * v - 1.0) * kWiden + 1.0) / 2.0;
    return static_cast<float>(clampToRange(widened, 0.0, 1.0));
}

float normalisedToPlainValue(float v, float minimum, float maximum, int curve, bool widen,
                             float switchThreshold)
{
    double lo = minimum;
    double hi = maximum;
    if (minimum > maximum)
    {
        v = 1.0f - v;
        lo = maximum;
        hi = minimum;
    }

    double plain = 0.0;
    switch (curve)
    {
    case kCurveCentreSquare:
    {
        const double w = (2.0 * v - 1.0) * kWiden;
        const double mid = (lo + hi) / 2.0;
        plain = mid + ((w < 0.0 ? lo : hi) - mid) * w * w;
        break;
    }
    case kCurveLogarithmic:
        if (widen)
            v = widenRangeValue(v);
        plain = lo * std::pow(hi / lo, static_cast<double>(v));
        break;
    case kCurveLinear:
        plain = lo + v * (hi - lo);
        break;
    case kCurveEaseOut:
    {
        const double fromTop = v - 1.0;
        plain = lo + (1.0 - fromTop * fromTop) * (hi - lo);
        break;
    }
    case kCurveReciprocal:
        plain = v < 1.0f ? 1.0 / (1.0 - v) : hi;
        break;
    default:
        return v > switchThreshold ? 1.0f : 0.0f;
    }
    return static_cast<float>(clampToRange(plain, lo, hi));
}

float plainToNormalisedValue(float x, float minimum, float maximum, int curve, bool shrink)
{
    const bool reversed = minimum > maximum;
    const double lo = std::min(minimum, maximum);
    const double hi = std::max(minimum, maximum);
    const double plain = x;

    // Curves that are not symmetric about the middle are inverted on lo..hi and then mirrored for a reversed
    // range, which undoes the reversal step of normalisedToPlainValue.
    double m = 0.0;
    switch (curve)
    {
    case kCurveLogarithmic:
        m = std::log(clampToRange(plain, lo, hi) / minimum) /
            std::log(static_cast<double>(maximum) / minimum);
        if (shrink)
            m = ((2.0 * m - 1.0) * kShrink + 1.0) / 2.0;
        break;
    case kCurveEaseOut:
        m = 1.0 - std::sqrt(1.0 - (clampToRange(plain, lo, hi) - lo) / (hi - lo));
        if (reversed)
            m = 1.0 - m;
        break;
    case kCurveCentreSquare:
    {
        const double mid = (lo + hi) / 2.0;
        const double s =
            plain < mid ? -std::sqrt((plain - mid) / (lo - mid)) : std::sqrt((plain - mid) / (hi - mid));
        m = (s * kShrink + 1.0) / 2.0;
        if (reversed)
            m = 1.0 - m;
        break;
    }
    case kCurveReciprocal:
        m = 1.0 - 1.0 / clampToRange(plain, lo, hi);
        if (reversed)
            m = 1.0 - m;
        break;
    default:
        m = (plain - minimum) / (static_cast<double>(maximum) - minimum);
        break;
    }

    // Written so that a NaN (from an empty range) gives 0 rather than reaching a program.
    if (!(m > 0.0))
        return 0.0f;
    return m < 1.0 ? static_cast<float>(m) : 1.0f;
}
