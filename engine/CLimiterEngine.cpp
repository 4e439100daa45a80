#include "engine/CLimiterEngine.h"

#include "engine/LogUnitRuns.h"
#include "engine/RunPeaks.h"

#include <cstring>

using RunPeaks::raiseRun;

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

// Auto Comp gains of a run from its estimates, in three passes (only the middle one has state). estimate and
// gain may be the same array.
inline void CLimiterEngine::autoCompGains(double* estimate, double* gain, int n)
{
    LogUnitRuns::levelsOf(estimate, gain, n, 2.0, CAutoComp::kLevelOffset); // CAutoComp::levelOf
    for (int i = 0; i < n; ++i)
        gain[i] = autoCompGain.stepLevel(gain[i]);
    LogUnitRuns::limitedGainsOf(gain, gain, n); // CAutoComp::gainOf
}

// The stereo chain over a run, in passes: each pass is a short loop whose iterations the processor can
// overlap, where one long per-sample body would leave it waiting on each sample's chain of dependent steps.
// Every quantity still goes through the same operations in the same order as sample-by-sample processing.
// The stateless conversions (levels, linear gains) run four samples at a time (LogUnitRuns.h).
//   1 input: guard substitution, DC blocker, input gain, look-ahead delay, peak; both gain smoothings; then
//     the peak levels
//   2 gain computer (window, knee, slow and main envelopes) giving the gain value G
//   3 linear gains
//   4 gain applied, enhance delay, envelope and curve, output gain; without the estimate also the over
//     delay, dither and output meters (so 5 and 6 are skipped)
//   5 reconstruction estimates, then the Auto Comp gains
//   6 over delay and Auto Comp gain, then dither, then output meters
// Glossary: a look-ahead output (post-gain scale, threshold 0.125); y output-scaled (full scale 1.0).
template <class TSample>
void CLimiterEngine::runStereo(const Snapshot& s, RunMeters& m, const TSample* inL, const TSample* inR,
                               double* outL, double* outR, int n)
{
    double aL[kRunLength], aR[kRunLength], gain[kRunLength], scale[kRunLength];
    double level[kRunLength] = {}; // only the first n are used, but the compiler cannot see that
    const double guardAtStart = denormalGuard;
    const double k = smoothingCoefficient;

    // Everything the loop carries or reads lives in locals: the ring writes of the look-ahead delay could
    // otherwise alias them and force a reload or store of each on every sample.
    const double dcK = dcCoefficient, inputTarget = s.inputTarget, outputTarget = s.outputTarget;
    double dcL = dcStateL, dcR = dcStateR, gainIn = inputGain, gainOut = outputGain;
    double inPeakL = m.peak[kMeterInputL], inPeakR = m.peak[kMeterInputR];
    double postPeakL = m.peak[kMeterPostGainL], postPeakR = m.peak[kMeterPostGainR];
    for (int i = 0; i < n; ++i)
    {
        const double guard = (i & 1) ? -guardAtStart : guardAtStart;
        scale[i] = gainOut * 8.0;
        gainOut += (outputTarget - gainOut + guard) * k;
        double xL = admit(inL[i], guard);
        double xR = admit(inR[i], guard);
        dcL += (xL - dcL) * dcK;
        dcR += (xR - dcR) * dcK;
        xL -= dcL;
        xR -= dcR;
        raiseRun(inPeakL, std::fabs(xL));
        raiseRun(inPeakR, std::fabs(xR));
        xL *= gainIn;
        xR *= gainIn;
        const double magL = std::fabs(xL);
        const double magR = std::fabs(xR);
        raiseRun(postPeakL, magL);
        raiseRun(postPeakR, magR);
        lookAhead.process(xL, xR);
        aL[i] = xL;
        aR[i] = xR;
        level[i] = magL > magR ? magL : magR;
        gainIn += (inputTarget - gainIn + guard) * k;
    }
    dcStateL = dcL;
    dcStateR = dcR;
    inputGain = gainIn;
    outputGain = gainOut;
    m.peak[kMeterInputL] = inPeakL;
    m.peak[kMeterInputR] = inPeakR;
    m.peak[kMeterPostGainL] = postPeakL;
    m.peak[kMeterPostGainR] = postPeakR;
    // The levels after the loop: the logarithm is long but has no state, so a whole run goes through it in
    // vector lanes.
    LogUnitRuns::levelsOf(level, level, n, 1.0, 0.0); // CGainComputer::levelOf

    gainComputer.stepLevels(level, gain, n, s.gain);
    double gainMinimum = m.gainMinimum;
    for (int i = 0; i < n; ++i)
        gainMinimum = gain[i] < gainMinimum ? gain[i] : gainMinimum;
    m.gainMinimum = gainMinimum;

    LogUnitRuns::limitedGainsOf(gain, gain, n); // CGainComputer::gainFor

    // Without the estimate there is nothing to wait for between the output gain and the over delay, so the
    // over delay, dither and output peaks run in this loop: the enhance envelope and the dither's error
    // feedback are independent recursions, and side by side the processor overlaps their latencies.
    const bool tailInThisLoop = !s.reconstruct;
    const bool ditherInThisLoop = tailInThisLoop && s.ditherOn;
    double outPeakL = m.peak[kMeterOutputL], outPeakR = m.peak[kMeterOutputR];
    CDither::StereoRun ditherRun(dither);
    for (int i = 0; i < n; ++i)
    {
        double eL = aL[i] * gain[i];
        double eR = aR[i] * gain[i];
        const double absL = std::fabs(eL);
        const double absR = std::fabs(eR);
        enhanceDelay.process(eL, eR);
        const double l = enhance.stepEnvelope(absL > absR ? absL : absR, s.curve);
        double yL = CEnhanceShaper::shape(eL, l, s.curve) * scale[i];
        double yR = CEnhanceShaper::shape(eR, l, s.curve) * scale[i];
        if (tailInThisLoop)
        {
            overDelay.process(yL, yR);
            if (ditherInThisLoop)
                ditherRun.process(yL, yR, s.dither);
            raiseRun(outPeakL, std::fabs(yL));
            raiseRun(outPeakR, std::fabs(yR));
        }
        outL[i] = yL;
        outR[i] = yR;
    }

    if (s.reconstruct)
    {
        double peakL = m.peak[kMeterReconstructionL], peakR = m.peak[kMeterReconstructionR];
        double estimateL[kRunLength], estimateR[kRunLength];
        CReconstructionEstimator::estimateRunStereo(reconstructionL, reconstructionR, outL, outR, estimateL,
                                                    estimateR, n);
        for (int i = 0; i < n; ++i)
        {
            const double estL = estimateL[i], estR = estimateR[i];
            raiseRun(peakL, estL);
            raiseRun(peakR, estR);
            level[i] = estL > estR ? estL : estR;
        }
        m.peak[kMeterReconstructionL] = peakL;
        m.peak[kMeterReconstructionR] = peakR;
        if (s.autoComp)
            autoCompGains(level, gain, n);
    }

    const bool applyAutoComp = s.autoComp, ditherOn = s.ditherOn;
    if (!tailInThisLoop)
    {
        for (int i = 0; i < n; ++i)
        {
            double yL = outL[i];
            double yR = outR[i];
            overDelay.process(yL, yR);
            if (applyAutoComp)
            {
                yL *= gain[i];
                yR *= gain[i];
            }
            outL[i] = yL;
            outR[i] = yR;
        }
        if (ditherOn)
            ditherRun.processRun(outL, outR, n, s.dither);
        for (int i = 0; i < n; ++i)
        {
            raiseRun(outPeakL, std::fabs(outL[i]));
            raiseRun(outPeakR, std::fabs(outR[i]));
        }
    }
    m.peak[kMeterOutputL] = outPeakL;
    m.peak[kMeterOutputR] = outPeakR;
}

// The same passes for one channel; the right meters stay at zero.
template <class TSample>
void CLimiterEngine::runMono(const Snapshot& s, RunMeters& m, const TSample* in, double* out, int n)
{
    double a[kRunLength], gain[kRunLength], scale[kRunLength];
    double level[kRunLength] = {}; // only the first n are used, but the compiler cannot see that
    const double guardAtStart = denormalGuard;
    const double k = smoothingCoefficient;

    const double dcK = dcCoefficient, inputTarget = s.inputTarget, outputTarget = s.outputTarget;
    double dc = dcStateL, gainIn = inputGain, gainOut = outputGain;
    double inPeak = m.peak[kMeterInputL], postPeak = m.peak[kMeterPostGainL];
    for (int i = 0; i < n; ++i)
    {
        const double guard = (i & 1) ? -guardAtStart : guardAtStart;
        scale[i] = gainOut * 8.0;
        gainOut += (outputTarget - gainOut + guard) * k;
        double x = admit(in[i], guard);
        dc += (x - dc) * dcK;
        x -= dc;
        raiseRun(inPeak, std::fabs(x));
        x *= gainIn;
        const double mag = std::fabs(x);
        raiseRun(postPeak, mag);
        a[i] = lookAhead.process(x);
        level[i] = mag;
        gainIn += (inputTarget - gainIn + guard) * k;
    }
    dcStateL = dc;
    inputGain = gainIn;
    outputGain = gainOut;
    m.peak[kMeterInputL] = inPeak;
    m.peak[kMeterPostGainL] = postPeak;
    LogUnitRuns::levelsOf(level, level, n, 1.0, 0.0); // CGainComputer::levelOf

    gainComputer.stepLevels(level, gain, n, s.gain);
    double gainMinimum = m.gainMinimum;
    for (int i = 0; i < n; ++i)
        gainMinimum = gain[i] < gainMinimum ? gain[i] : gainMinimum;
    m.gainMinimum = gainMinimum;

    LogUnitRuns::limitedGainsOf(gain, gain, n); // CGainComputer::gainFor

    for (int i = 0; i < n; ++i)
    {
        const double g = a[i] * gain[i];
        const double e = enhanceDelay.process(g);
        const double l = enhance.stepEnvelope(std::fabs(g), s.curve);
        out[i] = CEnhanceShaper::shape(e, l, s.curve) * scale[i];
    }

    if (s.reconstruct)
    {
        reconstructionL.estimateRun(out, level, n);
        for (int i = 0; i < n; ++i)
            raiseRun(m.peak[kMeterReconstructionL], level[i]);
        if (s.autoComp)
            autoCompGains(level, gain, n);
    }

    for (int i = 0; i < n; ++i)
    {
        double y = overDelay.process(out[i]);
        if (s.autoComp)
            y *= gain[i];
        out[i] = y;
    }
    if (s.ditherOn)
        dither.processMonoRun(out, n, s.dither);
    double outPeak = m.peak[kMeterOutputL];
    for (int i = 0; i < n; ++i)
        raiseRun(outPeak, std::fabs(out[i]));
    m.peak[kMeterOutputL] = outPeak;
}

template <class TSample>
void CLimiterEngine::runFramesStereo(const TSample* inL, const TSample* inR, double* outL, double* outR,
                                     int n, bool bypass)
{
    const Snapshot s = loadSnapshot();
    if (startPending)
        startSettled(s, bypass);
    RunMeters m;
    runStereo(s, m, inL, inR, outL, outR, n);
    // Settled processing takes only this test; the bypass delay stays idle.
    if (bypass || bypassFill != 0)
        switchRunStereo(inL, inR, outL, outR, n, bypass, m);
    else
        publish(m);
}

template <class TSample>
void CLimiterEngine::runFramesMono(const TSample* in, double* out, int n, bool bypass)
{
    const Snapshot s = loadSnapshot();
    if (startPending)
        startSettled(s, bypass);
    RunMeters m;
    runMono(s, m, in, out, n);
    if (bypass || bypassFill != 0)
        switchRunMono(in, out, n, bypass, m);
    else
        publish(m);
}

void CLimiterEngine::processStereo(double inL, double inR, double* outL, double* outR)
{
    runFramesStereo(&inL, &inR, outL, outR, 1, false);
}

void CLimiterEngine::processMono(double in, double* out)
{
    runFramesMono(&in, out, 1, false);
}

void CLimiterEngine::bypassStereo(double inL, double inR, double* outL, double* outR)
{
    runFramesStereo(&inL, &inR, outL, outR, 1, true);
}

void CLimiterEngine::bypassMono(double in, double* out)
{
    runFramesMono(&in, out, 1, true);
}

// The guard flips after every frame, bypassed or not: the chain runs in both states.
template <class TSample>
void CLimiterEngine::processRunsStereo(const TSample* inL, const TSample* inR, TSample* outL, TSample* outR,
                                       int count, bool replacing, bool bypass)
{
    for (int start = 0; start < count; start += kRunLength)
    {
        const int n = count - start < kRunLength ? count - start : kRunLength;
        double l[kRunLength], r[kRunLength];
        runFramesStereo(inL + start, inR + start, l, r, n, bypass);
        for (int i = 0; i < n; ++i)
        {
            if (!bypass)
                afterStereoSample();
            if (replacing)
            {
                outL[start + i] = static_cast<TSample>(l[i]);
                outR[start + i] = static_cast<TSample>(r[i]);
            }
            else
            {
                outL[start + i] += static_cast<TSample>(l[i]);
                outR[start + i] += static_cast<TSample>(r[i]);
            }
        }
        if (n & 1)
            denormalGuard = -denormalGuard;
        outputLeft = l[n - 1];
        outputRight = r[n - 1];
    }
}

template <class TSample>
void CLimiterEngine::processRunsMono(const TSample* in, TSample* out, int count, bool replacing, bool bypass)
{
    for (int start = 0; start < count; start += kRunLength)
    {
        const int n = count - start < kRunLength ? count - start : kRunLength;
        double y[kRunLength];
        runFramesMono(in + start, y, n, bypass);
        for (int i = 0; i < n; ++i)
        {
            if (!bypass)
                afterMonoSample();
            if (replacing)
                out[start + i] = static_cast<TSample>(y[i]);
            else
                out[start + i] += static_cast<TSample>(y[i]);
        }
        if (n & 1)
            denormalGuard = -denormalGuard;
        outputLeft = y[n - 1];
    }
}

void CLimiterEngine::processBlockMono(const double* in, double* out, int sampleCount, bool replacing,
                                      bool bypass)
{
    processRunsMono(in, out, sampleCount, replacing, bypass);
}

void CLimiterEngine::processBlockMono(const float* in, float* out, int sampleCount, bool replacing,
                                      bool bypass)
{
    processRunsMono(in, out, sampleCount, replacing, bypass);
}

void CLimiterEngine::processBlockStereo(const double* inL, const double* inR, double* outL, double* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    processRunsStereo(inL, inR, outL, outR, sampleCount, replacing, bypass);
}

void CLimiterEngine::processBlockStereo(const float* inL, const float* inR, float* outL, float* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    processRunsStereo(inL, inR, outL, outR, sampleCount, replacing, bypass);
}
