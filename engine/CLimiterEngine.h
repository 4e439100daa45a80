#pragma once

#include "engine/CAutoComp.h"
#include "engine/CDelayLine.h"
#include "engine/CDither.h"
#include "engine/CEnhanceShaper.h"
#include "engine/CGainComputer.h"
#include "engine/CReconstructionEstimator.h"
#include "engine/CRelaxed.h"
#include "engine/CSampleProcessor.h"
#include "engine/EMeter.h"

#include <atomic>
#include <cmath>

// The whole signal path of the limiter, per sample in double precision: DC blocker, input gain, look-ahead
// delay and gain computer, enhance shaper, output gain, reconstruction estimate with Auto Comp through the
// over delay, dither. Both the processing and the bypass path delay by 104 x rate factor samples.
//
// A new or reset engine starts as silence leaves it: the smoothed gains at their targets as they stand when
// processing starts, the level history at the level of a silent sample, the slow and Auto Comp envelopes at
// their inputs for silence. What it renders does not depend on how long a host ran it on silence first.
//
// Bypass is a path of its own (a delay line of the input) mixed with the processed signal: a switch fades
// linearly from one to the other over kCrossfadeAtRateFactor1 x rate factor samples, so the output never
// exceeds the larger of the two. The chain keeps running while bypassed, so the processed signal is valid the
// moment bypass is left; the bypass delay line runs only while bypassed or switching, and a switch into
// bypass first fills it for one latency before the fade starts.
//
// Input samples that are not finite or beyond kInputBound are taken as silence on both paths.
//
// Threading: setSampleRate and reset belong to the start sequence and must not run while processing; every
// other setter may run on any thread while the audio thread processes and takes effect from the next sample.
// Nothing here allocates after construction or calls the operating system.
class CLimiterEngine final : public CSampleProcessor
{
  public:
    // Delay through the whole chain (look-ahead 14 + enhance 40 + over 50) at rate factor 1, in samples.
    static constexpr int kLatencyAtRateFactor1 = 104;
    static constexpr int kLookAheadAtRateFactor1 = 14;
    static constexpr int kEnhanceDelayAtRateFactor1 = 40;
    static constexpr int kOverDelayAtRateFactor1 = 50;
    // Every ring holds enough for rate factor 4.
    static constexpr int kRingLength = 416;
    // Length of a bypass crossfade at rate factor 1: 5.3 ms at 48 kHz, 5.8 ms at 44.1 kHz.
    static constexpr int kCrossfadeAtRateFactor1 = 256;
    // Largest input magnitude taken as audio: +60 dBFS. No real signal reaches it (even a float mix bus
    // driven far over full scale stays tens of dB below); a sample beyond it comes from a fault upstream (a
    // filter that blew up, a buffer never written). Let in, it would be absorbed by the DC blocker, which
    // would hold it as an offset for many seconds.
    static constexpr double kInputBound = 1000.0;
    // Level of the ceiling on the chain's internal scale: the gain computer's threshold sits at 2^-3 and the
    // output stage multiplies by 8. The input gain is applied this much lower, so that unity input gain
    // limits just at full scale.
    static constexpr double kHeadroom = 0.125;

    // 4 above 100000 Hz, 2 above 50000 Hz, else 1.
    static int rateFactorFor(int truncatedSampleRate);
    // Finite and above zero; setSampleRate ignores any other rate.
    static bool isUsableSampleRate(double sampleRate)
    {
        return std::isfinite(sampleRate) && sampleRate > 0.0;
    }

    CLimiterEngine();
    ~CLimiterEngine() override;

    // Audio thread; never allocate. One frame of the block loops with the bypass flag clear or set; the
    // caller flips the denormal guard.
    void processMono(double in, double* out) override;
    void processStereo(double inL, double inR, double* outL, double* outR) override;
    void bypassStereo(double inL, double inR, double* outL, double* outR) override;
    void bypassMono(double in, double* out) override;

    // Same results as per-sample calls, except that setters take effect at the start of the next run of at
    // most kRunLength samples.
    void processBlockMono(const double* in, double* out, int sampleCount, bool replacing,
                          bool bypass) override;
    void processBlockMono(const float* in, float* out, int sampleCount, bool replacing, bool bypass) override;
    void processBlockStereo(const double* inL, const double* inR, double* outL, double* outR, int sampleCount,
                            bool replacing, bool bypass) override;
    void processBlockStereo(const float* inL, const float* inR, float* outL, float* outR, int sampleCount,
                            bool replacing, bool bypass) override;

    // Start sequence only. A rate that is not usable (0, negative, NaN, infinite) is ignored.
    void setSampleRate(double sampleRate);
    void reset();

    // Any thread. Gains are linear factors (1 is 0 dB) or decibels, times milliseconds; the chain's own
    // scales stay inside.
    void setInputGain(double factor) { inputGainTarget = kHeadroom * factor; }
    void setInputGainDb(double db) { setInputGain(std::pow(10.0, db * 0.05)); }
    void setAttack(double ms) { gainComputer.setAttack(ms); }
    // offsetDb: the slow envelope's offset, from 2.0 (shortest release) to 0.3 (longest)
    void setRelease(double ms, double offsetDb) { gainComputer.setRelease(ms, offsetDb); }
    void setSoftKnee(double kneeDb) { gainComputer.setSoftKnee(kneeDb); } // 0 to 10
    void setEnhance(double amount) { enhance.setEnhance(amount); }        // 0 to 1.25 (125 %)
    void setOutputGain(double factor) { outputGainTarget = factor; }
    void setOutputGainDb(double db) { setOutputGain(std::pow(10.0, db * 0.05)); }
    void setAutoGain(bool on) { gainComputer.setAutoGain(on); }
    void setSafeMode(bool on) { enhance.setSafeMode(on); }
    void setMeterMode(bool on) { meterMode = on ? 1 : 0; }
    void setAutoComp(bool on) { autoComp = on; }
    void setDitherOff(bool off) { ditherOff = off; }
    void setWordLength(int code) { dither.setWordLength(code); }     // 8 = 16 bits, anything else 24 bits
    void setNoiseShaping(int type) { dither.setNoiseShaping(type); } // 0 to 4; others keep the coefficients
    void setDitherDepth(double depth) { dither.setDitherDepth(depth); } // 0 to 1

    int getRateFactor() const { return rateFactor; }
    int getLatency() const { return kLatencyAtRateFactor1 * rateFactor; }
    int getLookAheadLength() const { return lookAhead.getLength(); }
    int getEnhanceDelayLength() const { return enhanceDelay.getLength(); }
    int getOverDelayLength() const { return overDelay.getLength(); }

    // Meter fields: the audio thread only raises the peaks (lowers the gain minimum, log units); a reader
    // takes a value with one exchange against 0.0.
    std::atomic<double>& meter(int index) { return meters[index]; }

    // Read-only views for tests and diagnostics.
    const CGainComputer& getGainComputer() const { return gainComputer; }
    const CEnhanceShaper& getEnhanceShaper() const { return enhance; }
    const CDither& getDither() const { return dither; }
    // On the internal scale: unity input gain reads kHeadroom.
    double getSmoothedInputGain() const { return inputGain; }
    double getSmoothedOutputGain() const { return outputGain; }
    // 0 processing, 1 bypassed, between while a switch fades.
    double getBypassMix() const { return fadePosition; }

    // Longest run of samples that shares one reading of the setter-written fields (setters take effect at
    // most this many samples late, about 0.7 ms at 44.1 kHz).
    static constexpr int kRunLength = 32;

  private:
    // Setter-written fields, read whole once per run of samples.
    struct Snapshot
    {
        CGainComputer::Settings gain;
        CEnhanceShaper::Curve curve;
        CDither::Settings dither;
        double inputTarget;
        double outputTarget;
        bool reconstruct;
        bool autoComp;
        bool ditherOn;
    };
    // Meter extremes of one run, published to the shared fields at its end.
    struct RunMeters
    {
        double peak[kMeterGainMinimum] = {};
        double gainMinimum = 0.0;
    };

    // The chain over whole runs of frames, in passes (EngineRuns.h and EngineRunParts.h, used by
    // CLimiterEngine.cpp only).
    friend struct EngineRunParts;
    friend struct EngineRuns;

    Snapshot loadSnapshot() const;
    void publish(const RunMeters& run);
    // Meters of the bypassed state: input, post-gain and output peaks; the gain minimum held at 0.
    void publishBypassed(const RunMeters& run);
    // The settled start, on the first run after reset with the settings then in force.
    void startSettled(const Snapshot& s, bool bypass);
    // One step of the fade toward the state asked for, for a sample whose bypass output is valid.
    void stepFade(bool bypass)
    {
        const double t = bypass ? fadePosition + fadeStep : fadePosition - fadeStep;
        fadePosition = t > 1.0 ? 1.0 : (t < 0.0 ? 0.0 : t);
    }
    // The mix of each sample of a run while not settled in bypass: the fade waits while the bypass delay
    // fills.
    void fadePositions(double* t, int n, bool bypass);
    static double mix(double processed, double bypassed, double t)
    {
        if (t == 0.0)
            return processed;
        if (t == 1.0)
            return bypassed; // exactly, signed zeros included
        return processed * (1.0 - t) + bypassed * t;
    }

    void raise(int index, double value)
    {
        if (value > meters[index].load(std::memory_order_relaxed))
            meters[index].store(value, std::memory_order_relaxed);
    }
    // Non-finite samples and those beyond kInputBound (from a faulty upstream plug-in) become 0.0 so they
    // cannot poison the recursive state; exact zeros become the denormal guard.
    static double admit(double x, double guard)
    {
        if (!(std::fabs(x) <= kInputBound))
            x = 0.0;
        return x == 0.0 ? guard : x;
    }
    // The same for the bypass path, which passes everything else unchanged.
    static double admitBypassed(double x) { return std::fabs(x) <= kInputBound ? x : 0.0; }

    double rate = 44100.0;
    double inverseRate = 1.0 / 44100.0;
    double dcCoefficient = 1.0 / 88200.0; // 1 / (2 x rate): a corner near 0.08 Hz
    int rateFactor = 1;

    CDelayLine<kRingLength> lookAhead;
    CDelayLine<kRingLength> enhanceDelay;
    CDelayLine<kRingLength> overDelay;
    CDelayLine<kRingLength> bypassDelay; // the input, one latency long

    // Audio thread. fadePosition > 0 only once bypassFill has reached the bypass delay's length.
    double fadePosition = 0.0; // 0 processed, 1 bypassed
    double fadeStep = 1.0 / kCrossfadeAtRateFactor1;
    int bypassFill = 0;       // samples written to the bypass delay since it last ran, up to its length
    bool startPending = true; // set by reset: the first run starts settled

    double dcStateL = 0.0;
    double dcStateR = 0.0;

    CRelaxed<double> inputGainTarget{0.0};
    CRelaxed<double> outputGainTarget{1.0};
    double inputGain = 0.0; // smoothed, audio thread
    double outputGain = 1.0;

    CRelaxed<int> meterMode{0};
    CRelaxed<bool> autoComp{false};
    CRelaxed<bool> ditherOff{false};

    CGainComputer gainComputer;
    CEnhanceShaper enhance;
    CReconstructionEstimator reconstructionL;
    CReconstructionEstimator reconstructionR;
    CAutoComp autoCompGain;
    CDither dither;

    std::atomic<double> meters[kMeterCount] = {};
};
