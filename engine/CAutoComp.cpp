#include "engine/CAutoComp.h"

#include "engine/LogUnits.h"

void CAutoComp::setSampleRate(double sampleRate)
{
    const double d = 1.0 / sampleRate;
    rise = 1000.0 * d;
    fall = -2.0 * d;
    envelope.setAccelerationStep(d * 0.5 * 14.285714285714285);
}

double CAutoComp::gainFor(double estimate)
{
    double v = 2.0 * estimate;
    if (!(v > 1e-8))
        v = 1e-8;
    const double level = LogUnits::levelOf(v) + kLevelOffset;
    const double s = envelope.stepLinearLinear(level, rise, fall);
    const double gain = LogUnits::gainOf(-s);
    return gain < 1.0 ? gain : 1.0;
}
