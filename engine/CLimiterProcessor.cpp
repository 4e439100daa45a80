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
    if (index < 0 || index >= CLimiterEngine::kMeterCount)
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
    case 1:
    case 3:
        return takeMeter(engine.meter(1));
    case 5:
        return takeMeter(engine.meter(5));
    case 7:
        return takeMeter(engine.meter(7));
    default:
        break;
    }
    if (index < 0 || index >= CLimiterEngine::kMeterCount)
        return 0.0;
    return takeMeter(engine.meter(index));
}
