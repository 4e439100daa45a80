#include "engine/CLimiterEngine.h"

#include "engine/EngineRuns.h"

#include <cstring>

static_assert(CLimiterEngine::kRunLength <= CGainComputer::kMaxRun);

namespace
{
// Start values of the parameters the plug-in sets before the first block: its defaults (minimum attack and
// release, no knee).
constexpr double kShortestMs = 0.0519051254;
} // namespace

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
    reset();
    setAttack(kShortestMs);
    setRelease(kShortestMs, 2.0);
    setSoftKnee(0.0);
}

CLimiterEngine::~CLimiterEngine() = default;

void CLimiterEngine::setSampleRate(double newRate)
{
    // A host that sends 0, a negative rate or NaN would otherwise turn every coefficient non-finite.
    if (!isUsableSampleRate(newRate))
        return;
    CSampleProcessor::setSampleRate(newRate);
    rate = newRate;
    inverseRate = 1.0 / newRate;
    dcCoefficient = 1.0 / (2.0 * newRate);
    rateFactor = rateFactorFor(truncateRate(newRate));
    lookAhead.setLength(kLookAheadAtRateFactor1 * rateFactor);
    enhanceDelay.setLength(kEnhanceDelayAtRateFactor1 * rateFactor);
    overDelay.setLength(kOverDelayAtRateFactor1 * rateFactor);
    bypassDelay.setLength(getLatency());
    fadeStep = 1.0 / (kCrossfadeAtRateFactor1 * rateFactor);
    gainComputer.setSampleRate(newRate);
    gainComputer.setWindowLength(CGainComputer::kWindowAtRateFactor1 * rateFactor);
    enhance.setSampleRate(newRate);
    autoCompGain.setSampleRate(newRate);
}

void CLimiterEngine::reset()
{
    lookAhead.clear();
    enhanceDelay.clear();
    overDelay.clear();
    bypassDelay.clear();
    reconstructionL.reset();
    reconstructionR.reset();
    gainComputer.reset();
    enhance.reset();
    autoCompGain.reset();
    dcStateL = 0.0;
    dcStateR = 0.0;
    for (int i : {kMeterInputL, kMeterInputR, kMeterPostGainL, kMeterPostGainR, kMeterOutputL, kMeterOutputR})
        meters[i].store(0.0, std::memory_order_relaxed);
    dither.reset();
    inputGain = inputGainTarget;
    outputGain = outputGainTarget;
    startPending = true;
}

// The owner applies its parameters after reset, so the values that depend on them are settled here, on the
// first run: a gain set while stopped does not ramp in, and neither does one set on a newly built engine.
void CLimiterEngine::startSettled(const Snapshot& s, bool bypass)
{
    inputGain = s.inputTarget;
    outputGain = s.outputTarget;
    gainComputer.startOnSilence(s.gain);
    // The cleared bypass delay stands for the silence before the start, as the chain's delay lines do.
    fadePosition = bypass ? 1.0 : 0.0;
    bypassFill = bypass ? bypassDelay.getLength() : 0;
    startPending = false;
}

CLimiterEngine::Snapshot CLimiterEngine::loadSnapshot() const
{
    const bool comp = autoComp;
    return {gainComputer.loadSettings(),
            enhance.loadCurve(),
            dither.loadSettings(),
            inputGainTarget,
            outputGainTarget,
            meterMode != 0 || comp,
            comp,
            !ditherOff};
}

void CLimiterEngine::publish(const RunMeters& run)
{
    for (int i = 0; i < kMeterGainMinimum; ++i)
        raise(i, run.peak[i]);
    if (run.gainMinimum < meters[kMeterGainMinimum].load(std::memory_order_relaxed))
        meters[kMeterGainMinimum].store(run.gainMinimum, std::memory_order_relaxed);
}

void CLimiterEngine::publishBypassed(const RunMeters& run)
{
    for (int i : {kMeterInputL, kMeterInputR, kMeterPostGainL, kMeterPostGainR, kMeterOutputL, kMeterOutputR})
        raise(i, run.peak[i]);
    meters[kMeterGainMinimum].store(0.0, std::memory_order_relaxed);
}

void CLimiterEngine::processStereo(double inL, double inR, double* outL, double* outR)
{
    const double* in[2] = {&inL, &inR};
    double* out[2] = {outL, outR};
    EngineRuns::dispatch<2>(*this, in, out, 1, true, false, false);
}

void CLimiterEngine::processMono(double in, double* out)
{
    const double* from[1] = {&in};
    EngineRuns::dispatch<1>(*this, from, &out, 1, true, false, false);
}

void CLimiterEngine::bypassStereo(double inL, double inR, double* outL, double* outR)
{
    const double* in[2] = {&inL, &inR};
    double* out[2] = {outL, outR};
    EngineRuns::dispatch<2>(*this, in, out, 1, true, true, false);
}

void CLimiterEngine::bypassMono(double in, double* out)
{
    const double* from[1] = {&in};
    EngineRuns::dispatch<1>(*this, from, &out, 1, true, true, false);
}

// The guard flips after every frame, bypassed or not: the chain runs in both states.
void CLimiterEngine::processBlockMono(const double* in, double* out, int sampleCount, bool replacing,
                                      bool bypass)
{
    EngineRuns::dispatch<1>(*this, &in, &out, sampleCount, replacing, bypass, true);
}

void CLimiterEngine::processBlockMono(const float* in, float* out, int sampleCount, bool replacing,
                                      bool bypass)
{
    EngineRuns::dispatch<1>(*this, &in, &out, sampleCount, replacing, bypass, true);
}

void CLimiterEngine::processBlockStereo(const double* inL, const double* inR, double* outL, double* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    const double* in[2] = {inL, inR};
    double* out[2] = {outL, outR};
    EngineRuns::dispatch<2>(*this, in, out, sampleCount, replacing, bypass, true);
}

void CLimiterEngine::processBlockStereo(const float* inL, const float* inR, float* outL, float* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    EngineRuns::dispatch<2>(*this, in, out, sampleCount, replacing, bypass, true);
}
