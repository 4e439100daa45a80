#include "engine/CDither.h"

namespace
{
// Error-feedback coefficients a1 to a5 of the noise-shaping types 0 to 4.
constexpr double kShaping[5][5] = {
    {0.0, 0.0, 0.0, 0.0, 0.0},
    {-0.61621736736, 0.6154170215199999, -0.235438679392, -0.063330073184, 0.075920317088},
    {-0.5730451848161229, 0.49280245227947794, -0.1544755148167014, 0.0, 0.0},
    {-0.5082499875000001, 0.54125, -0.48974952125000004, 0.39749999705, -0.1537247425},
    {-0.40575, 0.24595461359999998, -0.027300462712499998, 0.0, 0.0},
};
} // namespace

CDither::CDither()
{
    setNoiseShaping(0);
}

void CDither::reset()
{
    left = Channel{};
    right = Channel{};
}

void CDither::setWordLength(int code)
{
    if (code == 8)
    {
        mask = kMask16;
        amplitude = kAmplitude16;
    }
    else
    {
        mask = kMask24;
        amplitude = kAmplitude24;
    }
}

void CDither::setNoiseShaping(int newType)
{
    if (newType >= 0 && newType <= 4)
    {
        for (int i = 0; i < 5; ++i)
            coefficients[i] = kShaping[newType][i];
    }
    type = newType;
    const double d = depth;
    for (int i = 0; i < 5; ++i)
        scaled[i] = coefficients[i] * d;
}

void CDither::setDitherDepth(double x)
{
    depth = x * 0.00390625;
    setNoiseShaping(type);
}

std::int32_t CDither::nextFirst()
{
    const std::uint32_t previous = firstState;
    const std::uint32_t t = ((previous & ~2u) | 1u) * 69069u;
    firstState = t >> 1;
    return static_cast<std::int32_t>(previous - firstState);
}

std::int32_t CDither::nextSecond()
{
    const std::int32_t previous = secondState;
    const auto t = static_cast<std::int32_t>(firstState * 1794865u);
    secondState = t >> 1;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(previous) - secondState);
}

double CDither::quantise(double v, std::uint32_t m)
{
    std::int32_t i;
    if (!(v < 1.0))
        i = 2147483647;
    else if (!(v > -1.0))
        i = -2147483647 - 1;
    else
        i = static_cast<std::int32_t>(v * 2147483646.0);
    const auto masked = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) & m);
    return masked * kFullScaleStep;
}

void CDither::loadScaled(double g[5]) const
{
    for (int i = 0; i < 5; ++i)
        g[i] = scaled[i];
}

double CDither::ditherSample(double x, std::int32_t r, Channel& c, const double g[5], std::uint32_t m, double a)
{
    double* e = c.error;
    const double feedback = g[0] * e[0] + g[1] * e[1] + g[2] * e[2] + g[3] * e[3] + g[4] * e[4];
    e[4] = e[3];
    e[3] = e[2];
    e[2] = e[1];
    e[1] = e[0];
    const double y = x + feedback;
    const double q = quantise(y + r * kFullScaleStep * a, m);
    e[0] = (q - y) * 1024.0;
    return q;
}

void CDither::processStereo(double& l, double& r)
{
    double g[5];
    loadScaled(g);
    const std::uint32_t m = mask;
    const double a = amplitude;
    const std::int32_t r1 = nextFirst();
    const std::int32_t r2 = nextSecond();
    l = ditherSample(l, r1, left, g, m, a);
    r = ditherSample(r, r2, right, g, m, a);
}

void CDither::processMono(double& sample)
{
    double g[5];
    loadScaled(g);
    sample = ditherSample(sample, nextFirst(), left, g, mask, amplitude);
}
