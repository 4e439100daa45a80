#include "engine/CLimiterEngine.h"

namespace
{
// Start values of the parameters the plug-in sets before the first block: its defaults (minimum attack and
// release, no knee).
constexpr double kShortestTime = 0.0519051254 * 19.26591972 * 0.001;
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
    setAttack(kShortestTime);
    setRelease(kShortestTime, 2.0);
    setSoftKnee(0.0);
}

CLimiterEngine::~CLimiterEngine() = default;

void CLimiterEngine::setSampleRate(double sampleRate)
{
    CSampleProcessor::setSampleRate(sampleRate);
    rate = sampleRate;
    inverseRate = 1.0 / sampleRate;
    dcCoefficient = 1.0 / (2.0 * sampleRate);
    rateFactor = rateFactorFor(truncateRate(sampleRate));
    lookAhead.setLength(kLookAheadAtRateFactor1 * rateFactor);
    enhanceDelay.setLength(kEnhanceDelayAtRateFactor1 * rateFactor);
    overDelay.setLength(kOverDelayAtRateFactor1 * rateFactor);
    gainComputer.setSampleRate(sampleRate);
    enhance.setSampleRate(sampleRate);
    autoCompGain.setSampleRate(sampleRate);
}

void CLimiterEngine::reset()
{
    lookAhead.clear();
    enhanceDelay.clear();
    overDelay.clear();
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

inline void CLimiterEngine::smoothGains(const Snapshot& s)
{
    const double guard = denormalGuard;
    const double k = smoothingCoefficient;
    inputGain += (s.inputTarget - inputGain + guard) * k;
    outputGain += (s.outputTarget - outputGain + guard) * k;
}

namespace
{
inline void raiseRun(double& field, double value)
{
    field = value > field ? value : field;
}
} // namespace

// One stereo frame. Glossary: x input after DC blocker and input gain (post-gain scale, threshold 0.125);
// a look-ahead output times the gain; e enhance delay output; y shaped and output-scaled (full scale 1.0),
// then the over delay output after Auto Comp and dither.
__attribute__((always_inline)) inline void CLimiterEngine::frameStereo(const Snapshot& s, RunMeters& m, double inL,
                                                                     double inR, double& outL, double& outR)
{
    double xL = admit(inL);
    double xR = admit(inR);

    dcStateL += (xL - dcStateL) * dcCoefficient;
    dcStateR += (xR - dcStateR) * dcCoefficient;
    xL -= dcStateL;
    xR -= dcStateR;
    raiseRun(m.peak[kMeterInputL], std::fabs(xL));
    raiseRun(m.peak[kMeterInputR], std::fabs(xR));

    xL *= inputGain;
    xR *= inputGain;
    const double magL = std::fabs(xL);
    const double magR = std::fabs(xR);
    raiseRun(m.peak[kMeterPostGainL], magL);
    raiseRun(m.peak[kMeterPostGainR], magR);

    double aL = xL;
    double aR = xR;
    lookAhead.process(aL, aR);

    double gainValue;
    const double gain = gainComputer.computeGain(magL > magR ? magL : magR, gainValue, s.gain);
    m.gainMinimum = gainValue < m.gainMinimum ? gainValue : m.gainMinimum;
    aL *= gain;
    aR *= gain;

    double eL = aL;
    double eR = aR;
    enhanceDelay.process(eL, eR);
    const double absAL = std::fabs(aL);
    const double absAR = std::fabs(aR);
    const double l = enhance.stepEnvelope(absAL > absAR ? absAL : absAR, s.curve);
    const double scale = outputGain * 8.0;
    double yL = CEnhanceShaper::shape(eL, l, s.curve) * scale;
    double yR = CEnhanceShaper::shape(eR, l, s.curve) * scale;

    double compGain = 1.0;
    if (s.reconstruct)
    {
        double estL, estR;
        CReconstructionEstimator::estimateStereo(reconstructionL, reconstructionR, yL, yR, estL, estR);
        raiseRun(m.peak[kMeterReconstructionL], estL);
        raiseRun(m.peak[kMeterReconstructionR], estR);
        if (s.autoComp)
            compGain = autoCompGain.gainFor(estL > estR ? estL : estR);
    }

    overDelay.process(yL, yR);
    yL *= compGain;
    yR *= compGain;

    if (s.ditherOn)
        dither.processStereo(yL, yR, s.dither);

    raiseRun(m.peak[kMeterOutputL], std::fabs(yL));
    raiseRun(m.peak[kMeterOutputR], std::fabs(yR));
    outL = yL;
    outR = yR;

    smoothGains(s);
}

// One mono sample: the stereo chain on the left channel; the right meters stay at zero.
__attribute__((always_inline)) inline void CLimiterEngine::frameMono(const Snapshot& s, RunMeters& m, double in,
                                                                   double& out)
{
    double x = admit(in);

    dcStateL += (x - dcStateL) * dcCoefficient;
    x -= dcStateL;
    raiseRun(m.peak[kMeterInputL], std::fabs(x));

    x *= inputGain;
    const double mag = std::fabs(x);
    raiseRun(m.peak[kMeterPostGainL], mag);

    double a = lookAhead.process(x);

    double gainValue;
    const double gain = gainComputer.computeGain(mag, gainValue, s.gain);
    m.gainMinimum = gainValue < m.gainMinimum ? gainValue : m.gainMinimum;
    a *= gain;

    const double e = enhanceDelay.process(a);
    const double l = enhance.stepEnvelope(std::fabs(a), s.curve);
    double y = CEnhanceShaper::shape(e, l, s.curve) * (outputGain * 8.0);

    double compGain = 1.0;
    if (s.reconstruct)
    {
        const double est = reconstructionL.estimate(y);
        raiseRun(m.peak[kMeterReconstructionL], est);
        if (s.autoComp)
            compGain = autoCompGain.gainFor(est);
    }

    y = overDelay.process(y) * compGain;

    if (s.ditherOn)
        dither.processMono(y, s.dither);

    raiseRun(m.peak[kMeterOutputL], std::fabs(y));
    out = y;

    smoothGains(s);
}

void CLimiterEngine::processStereo(double inL, double inR, double* outL, double* outR)
{
    const Snapshot s = loadSnapshot();
    RunMeters m;
    frameStereo(s, m, inL, inR, *outL, *outR);
    publish(m);
}

void CLimiterEngine::processMono(double in, double* out)
{
    const Snapshot s = loadSnapshot();
    RunMeters m;
    frameMono(s, m, in, *out);
    publish(m);
}

// Same delay as processing with unity gain: x 0.125 into the look-ahead, x 4 into the enhance delay, x 2 into
// the over delay. All factors are powers of two, so the output equals the input exactly.
void CLimiterEngine::bypassStereo(double inL, double inR, double* outL, double* outR)
{
    raise(kMeterInputL, std::fabs(inL));
    raise(kMeterInputR, std::fabs(inR));
    double xL = inL * 0.125;
    double xR = inR * 0.125;
    raise(kMeterPostGainL, std::fabs(xL));
    raise(kMeterPostGainR, std::fabs(xR));
    lookAhead.process(xL, xR);
    xL *= 4.0;
    xR *= 4.0;
    enhanceDelay.process(xL, xR);
    xL *= 2.0;
    xR *= 2.0;
    overDelay.process(xL, xR);
    meters[kMeterGainMinimum].store(0.0, std::memory_order_relaxed);
    raise(kMeterOutputL, std::fabs(xL));
    raise(kMeterOutputR, std::fabs(xR));
    *outL = xL;
    *outR = xR;
}

void CLimiterEngine::bypassMono(double in, double* out)
{
    raise(kMeterInputL, std::fabs(in));
    double x = in * 0.125;
    raise(kMeterPostGainL, std::fabs(x));
    raise(kMeterPostGainR, 0.0);
    x = lookAhead.process(x) * 4.0;
    x = enhanceDelay.process(x) * 2.0;
    x = overDelay.process(x);
    meters[kMeterGainMinimum].store(0.0, std::memory_order_relaxed);
    raise(kMeterOutputL, std::fabs(x));
    raise(kMeterOutputR, 0.0);
    *out = x;
}

template <class TSample>
void CLimiterEngine::processRunsStereo(const TSample* inL, const TSample* inR, TSample* outL, TSample* outR,
                                       int count, bool replacing)
{
    for (int start = 0; start < count; start += kRunLength)
    {
        const int end = count - start < kRunLength ? count : start + kRunLength;
        const Snapshot s = loadSnapshot();
        RunMeters m;
        for (int i = start; i < end; ++i)
        {
            double l, r;
            frameStereo(s, m, inL[i], inR[i], l, r);
            denormalGuard = -denormalGuard;
            afterStereoSample();
            outputLeft = l;
            outputRight = r;
            if (replacing)
            {
                outL[i] = static_cast<TSample>(l);
                outR[i] = static_cast<TSample>(r);
            }
            else
            {
                outL[i] += static_cast<TSample>(l);
                outR[i] += static_cast<TSample>(r);
            }
        }
        publish(m);
    }
}

template <class TSample>
void CLimiterEngine::processRunsMono(const TSample* in, TSample* out, int count, bool replacing)
{
    for (int start = 0; start < count; start += kRunLength)
    {
        const int end = count - start < kRunLength ? count : start + kRunLength;
        const Snapshot s = loadSnapshot();
        RunMeters m;
        for (int i = start; i < end; ++i)
        {
            double y;
            frameMono(s, m, in[i], y);
            denormalGuard = -denormalGuard;
            afterMonoSample();
            outputLeft = y;
            if (replacing)
                out[i] = static_cast<TSample>(y);
            else
                out[i] += static_cast<TSample>(y);
        }
        publish(m);
    }
}

void CLimiterEngine::processBlockMono(const double* in, double* out, int sampleCount, bool replacing,
                                      bool bypass)
{
    if (bypass)
        runMonoBlock(*this, in, out, sampleCount, replacing, true);
    else
        processRunsMono(in, out, sampleCount, replacing);
}

void CLimiterEngine::processBlockMono(const float* in, float* out, int sampleCount, bool replacing, bool bypass)
{
    if (bypass)
        runMonoBlock(*this, in, out, sampleCount, replacing, true);
    else
        processRunsMono(in, out, sampleCount, replacing);
}

void CLimiterEngine::processBlockStereo(const double* inL, const double* inR, double* outL, double* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    if (bypass)
        runStereoBlock(*this, inL, inR, outL, outR, sampleCount, replacing, true);
    else
        processRunsStereo(inL, inR, outL, outR, sampleCount, replacing);
}

void CLimiterEngine::processBlockStereo(const float* inL, const float* inR, float* outL, float* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    if (bypass)
        runStereoBlock(*this, inL, inR, outL, outR, sampleCount, replacing, true);
    else
        processRunsStereo(inL, inR, outL, outR, sampleCount, replacing);
}
