/*
 * Derives the envelope's steps and the curve's coefficients from sample rate, enhance amount and
 * safe mode, recomputing the dependent ones on a change.
 */
#include "engine/CEnhanceShaper.h"

CEnhanceShaper::CEnhanceShaper()
{
    setSampleRate(44100.0);
}

void CEnhanceShaper::setSampleRate(double sampleRate)
{
    const double d = 1.0 / sampleRate;
    inverseRate = d;
    envelope.setAccelerationStep(d * 0.5 * 14.285714285714285);
    fall = -d * 3.3333333333333335 * 19.26591972;
    updateRise();
}

void CEnhanceShaper::updateRise()
{
    rise = inverseRate / (0.06 * rateScale);
}

void CEnhanceShaper::setEnhance(double value)
{
    amount = value;
    // A value of 1.25 gives 5, so the envelope rises at a fifth of its normal speed.
    rateScale = value > 1.0 ? (value - 1.0) * 16.0 + 1.0 : 1.0;
    updateRise();
    const double m = value > 1.0 ? 1.0 : value;
    if (safeMode)
    {
        k1 = 1.0 - m;
        k2 = 1.0 - (1.0 - m) * 0.5;
        dry = 0.0;
        wet = 0.5;
    }
    else
    {
        k1 = 0.0;
        k2 = 1.0;
        dry = 1.0 - m;
        wet = m * 0.5;
    }
}

void CEnhanceShaper::setSafeMode(bool on)
{
    safeMode = on;
    // The curve coefficients depend on the mode, so the last amount is applied again.
    setEnhance(amount);
}
