/*
 * Scales the envelope's steps per sample so its timing holds at any rate.
 */
#include "engine/CAutoComp.h"

void CAutoComp::setSampleRate(double sampleRate)
{
    const double d = 1.0 / sampleRate;
    rise = 1000.0 * d;
    fall = -2.0 * d;
    envelope.setAccelerationStep(d * 0.5 * 14.285714285714285);
}
