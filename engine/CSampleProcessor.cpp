/*
 * Supplies the default bypass copies and instantiates the header's block loops for float and
 * double buffers. It also turns a sample rate into the smoothing coefficient, in three steps:
 * truncate to int, pick a ratio, divide.
 */
#include "engine/CSampleProcessor.h"

CSampleProcessor::~CSampleProcessor() = default;

void CSampleProcessor::bypassStereo(double inL, double inR, double* outL, double* outR)
{
    *outL = inL;
    *outR = inR;
}

void CSampleProcessor::bypassMono(double in, double* out)
{
    *out = in;
}

void CSampleProcessor::processBlockMono(const double* in, double* out, int sampleCount, bool replacing,
                                        bool bypass)
{
    // Passing the base type keeps the per-sample calls and hooks virtual, so a subclass overriding
    // only those still works here.
    runMonoBlock(*this, in, out, sampleCount, replacing, bypass);
}

void CSampleProcessor::processBlockMono(const float* in, float* out, int sampleCount, bool replacing,
                                        bool bypass)
{
    runMonoBlock(*this, in, out, sampleCount, replacing, bypass);
}

void CSampleProcessor::processBlockStereo(const double* inL, const double* inR, double* outL, double* outR,
                                          int sampleCount, bool replacing, bool bypass)
{
    runStereoBlock(*this, inL, inR, outL, outR, sampleCount, replacing, bypass);
}

void CSampleProcessor::processBlockStereo(const float* inL, const float* inR, float* outL, float* outR,
                                          int sampleCount, bool replacing, bool bypass)
{
    runStereoBlock(*this, inL, inR, outL, outR, sampleCount, replacing, bypass);
}

int CSampleProcessor::smoothingRatioFor(int truncatedSampleRate)
{
    if (truncatedSampleRate < 0)
        return 1;
    if (truncatedSampleRate <= 51000)
        return 1;
    if (truncatedSampleRate <= 102000)
        return 2;
    if (truncatedSampleRate <= 204000)
        return 4;
    return 1;
}

int CSampleProcessor::truncateRate(double rate)
{
    // The negated comparison also catches NaN, which then fails the test below zero and yields 0;
    // casting such values to int would be undefined.
    if (!(rate > -2147483648.0))
        return rate < 0.0 ? -2147483647 - 1 : 0;
    if (rate >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(rate);
}

void CSampleProcessor::setSampleRate(double rate)
{
    sampleRate = static_cast<float>(rate);
    // At 96000 Hz the ratio is 2, giving 1 / 512: 512 samples last as long there as 256 at 48000.
    smoothingCoefficient = 1.0 / (smoothingRatioFor(truncateRate(rate)) * 256.0);
}
