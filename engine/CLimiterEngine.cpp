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

void CLimiterEngine::smoothGains()
{
    const double guard = denormalGuard;
    const double k = smoothingCoefficient;
    inputGain += (inputGainTarget - inputGain + guard) * k;
    outputGain += (outputGainTarget - outputGain + guard) * k;
}

// One stereo frame. Glossary: x input after DC blocker and input gain (post-gain scale, threshold 0.125);
// a look-ahead output times the gain; e enhance delay output; y shaped and output-scaled (full scale 1.0);
// o over delay output, the final sample after Auto Comp and dither.
void CLimiterEngine::processStereo(double inL, double inR, double* outL, double* outR)
{
    double xL = admit(inL);
    double xR = admit(inR);

    dcStateL += (xL - dcStateL) * dcCoefficient;
    dcStateR += (xR - dcStateR) * dcCoefficient;
    xL -= dcStateL;
    xR -= dcStateR;
    raise(kMeterInputL, std::fabs(xL));
    raise(kMeterInputR, std::fabs(xR));

    xL *= inputGain;
    xR *= inputGain;
    const double magL = std::fabs(xL);
    const double magR = std::fabs(xR);
    raise(kMeterPostGainL, magL);
    raise(kMeterPostGainR, magR);

    double aL = xL;
    double aR = xR;
    lookAhead.process(aL, aR);

    double gainValue;
    const double gain = gainComputer.computeGain(magL > magR ? magL : magR, gainValue);
    if (gainValue < meters[kMeterGainMinimum].load(std::memory_order_relaxed))
        meters[kMeterGainMinimum].store(gainValue, std::memory_order_relaxed);
    aL *= gain;
    aR *= gain;

    double eL = aL;
    double eR = aR;
    enhanceDelay.process(eL, eR);
    const double absAL = std::fabs(aL);
    const double absAR = std::fabs(aR);
    const double l = enhance.stepEnvelope(absAL > absAR ? absAL : absAR);
    const CEnhanceShaper::Curve curve = enhance.loadCurve();
    const double scale = outputGain * 8.0;
    double yL = CEnhanceShaper::shape(eL, l, curve) * scale;
    double yR = CEnhanceShaper::shape(eR, l, curve) * scale;

    double compGain = 1.0;
    const bool comp = autoComp;
    if (meterMode != 0 || comp)
    {
        double estL, estR;
        CReconstructionEstimator::estimateStereo(reconstructionL, reconstructionR, yL, yR, estL, estR);
        raise(kMeterReconstructionL, estL);
        raise(kMeterReconstructionR, estR);
        if (comp)
            compGain = autoCompGain.gainFor(estL > estR ? estL : estR);
    }

    overDelay.process(yL, yR);
    yL *= compGain;
    yR *= compGain;

    if (!ditherOff)
        dither.processStereo(yL, yR);

    raise(kMeterOutputL, std::fabs(yL));
    raise(kMeterOutputR, std::fabs(yR));
    *outL = yL;
    *outR = yR;

    smoothGains();
}

void CLimiterEngine::processMono(double in, double* out)
{
    double x = admit(in);

    dcStateL += (x - dcStateL) * dcCoefficient;
    x -= dcStateL;
    raise(kMeterInputL, std::fabs(x));

    x *= inputGain;
    const double mag = std::fabs(x);
    raise(kMeterPostGainL, mag);
    raise(kMeterPostGainR, 0.0);

    double a = lookAhead.process(x);

    double gainValue;
    const double gain = gainComputer.computeGain(mag, gainValue);
    if (gainValue < meters[kMeterGainMinimum].load(std::memory_order_relaxed))
        meters[kMeterGainMinimum].store(gainValue, std::memory_order_relaxed);
    a *= gain;

    const double e = enhanceDelay.process(a);
    const double l = enhance.stepEnvelope(std::fabs(a));
    double y = CEnhanceShaper::shape(e, l, enhance.loadCurve()) * (outputGain * 8.0);

    double compGain = 1.0;
    const bool comp = autoComp;
    if (meterMode != 0 || comp)
    {
        const double est = reconstructionL.estimate(y);
        raise(kMeterReconstructionL, est);
        if (comp)
            compGain = autoCompGain.gainFor(est);
    }

    y = overDelay.process(y) * compGain;

    if (!ditherOff)
        dither.processMono(y);

    raise(kMeterOutputL, std::fabs(y));
    raise(kMeterOutputR, 0.0);
    *out = y;

    smoothGains();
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

void CLimiterEngine::processBlockMono(const float* in, float* out, int sampleCount, bool replacing, bool bypass)
{
    runMonoBlock(*this, in, out, sampleCount, replacing, bypass);
}

void CLimiterEngine::processBlockStereo(const float* inL, const float* inR, float* outL, float* outR,
                                        int sampleCount, bool replacing, bool bypass)
{
    runStereoBlock(*this, inL, inR, outL, outR, sampleCount, replacing, bypass);
}
