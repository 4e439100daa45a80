/*
 * Selects the grid and noise-shaping filter of the dither and puts samples through them in short
 * runs. The setters write shared fields; loadSettings copies them so that a whole run uses one
 * set, and the single-sample calls are runs of length one. Random streams and error histories
 * carry over from run to run.
 */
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
    // Any other number leaves the earlier coefficients in place.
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
    // The scaled coefficients contain the depth, so they are rebuilt for the current type.
    setNoiseShaping(type);
}

CDither::Settings CDither::loadSettings() const
{
    Settings s;
    for (int i = 0; i < 5; ++i)
        s.g[i] = scaled[i] * 1024.0;
    s.mask = mask;
    s.amplitude = amplitude;
    return s;
}

void CDither::processStereoRun(double* l, double* r, int n, const Settings& s)
{
    // Room for kMaxRun frames, so n must not exceed 32.
    double frames[2 * kMaxRun];
    for (int i = 0; i < n; ++i)
    {
        frames[2 * i] = l[i];
        frames[2 * i + 1] = r[i];
    }
    Run<2> run(*this, s);
    for (int i = 0; i < n; ++i)
        run.step(frames + 2 * i, frames + 2 * i);
    // The run works on its own copies of the state; without this the next run would start again
    // from the same random numbers and errors.
    run.commit();
    for (int i = 0; i < n; ++i)
    {
        l[i] = frames[2 * i];
        r[i] = frames[2 * i + 1];
    }
}

void CDither::processMonoRun(double* samples, int n, const Settings& s)
{
    Run<1> run(*this, s);
    for (int i = 0; i < n; ++i)
        run.step(samples + i, samples + i);
    run.commit();
}

void CDither::processStereo(double& l, double& r, const Settings& s)
{
    processStereoRun(&l, &r, 1, s);
}

void CDither::processMono(double& sample, const Settings& s)
{
    processMonoRun(&sample, 1, s);
}
