/*
 * Passes resets, rate changes and meter reads on to the held engine, with the base class's reset
 * and getMeter leaving that engine untouched.
 */
#include "engine/CLimiterProcessor.h"

CLimiterProcessor::~CLimiterProcessor() = default;

void CLimiterProcessor::reset() {}

double CLimiterProcessor::getMeter(int)
{
    return 0.0;
}

void CLimiterProcessor::setSampleRate(float rate)
{
    if (!CLimiterEngine::isUsableSampleRate(rate))
        return; // the engine keeps its rate too
    sampleRate = rate;
    engine.setSampleRate(rate);
}

void CStereoLimiterProcessor::reset()
{
    engine.reset();
}

double CStereoLimiterProcessor::getMeter(int index)
{
    // Checked before the engine is asked, so an index equal to kMeterCount already yields 0.0 and
    // clears nothing.
    if (index < 0 || index >= kMeterCount)
        return 0.0;
    return takeMeter(engine.meter(index));
}

void CMonoLimiterProcessor::reset()
{
    engine.reset();
}

double CMonoLimiterProcessor::getMeter(int index)
{
    switch (index)
    {
    case kMeterInputR:
    case kMeterPostGainR:
        // Both indices drain one field: after a read through either, the other returns 0.0 until a
        // new value is stored.
        return takeMeter(engine.meter(kMeterInputR));
    case kMeterReconstructionR:
        return takeMeter(engine.meter(kMeterReconstructionR));
    case kMeterOutputR:
        return takeMeter(engine.meter(kMeterOutputR));
    default:
        break;
    }
    if (index < 0 || index >= kMeterCount)
        return 0.0;
    return takeMeter(engine.meter(index));
}
