#include "engine/CLimiterEngine.h"

int CLimiterEngine::rateFactorFor(int truncatedSampleRate)
{
    if (truncatedSampleRate > 100000)
        return 4;
    if (truncatedSampleRate > 50000)
        return 2;
    return 1;
}

CLimiterEngine::CLimiterEngine()
{
    setSampleRate(44100.0);
}

CLimiterEngine::~CLimiterEngine() = default;

void CLimiterEngine::processMono(double in, double* out)
{
    *out = in;
}

void CLimiterEngine::processStereo(double inL, double inR, double* outL, double* outR)
{
    *outL = inL;
    *outR = inR;
}

void CLimiterEngine::bypassStereo(double inL, double inR, double* outL, double* outR)
{
    *outL = inL;
    *outR = inR;
}

void CLimiterEngine::bypassMono(double in, double* out)
{
    *out = in;
}

void CLimiterEngine::processBlockMono(const float* in, float* out, int sampleCount, bool replacing, bool bypass)
{
    runMonoBlock(*this, in, out, sampleCount, replacing, bypass);
}

void CLimiterEngine::processBlockStereo(const float* inL, const float* inR, float* outL, float* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    runStereoBlock(*this, inL, inR, outL, outR, sampleCount, replacing, bypass);
}

void CLimiterEngine::setSampleRate(double rate)
{
    CSampleProcessor::setSampleRate(rate);
    rateFactor = rateFactorFor(truncateRate(rate));
}

void CLimiterEngine::reset() {}
void CLimiterEngine::setInputGain(double) {}
void CLimiterEngine::setAttack(double) {}
void CLimiterEngine::setRelease(double, double) {}
void CLimiterEngine::setSoftKnee(double) {}
void CLimiterEngine::setEnhance(double) {}
void CLimiterEngine::setOutputGain(double) {}
void CLimiterEngine::setAutoGain(bool) {}
void CLimiterEngine::setSafeMode(bool) {}
void CLimiterEngine::setMeterMode(bool) {}
void CLimiterEngine::setAutoComp(bool) {}
void CLimiterEngine::setDitherOff(bool) {}
void CLimiterEngine::setWordLength(int) {}
void CLimiterEngine::setNoiseShaping(int) {}
void CLimiterEngine::setDitherDepth(double) {}
