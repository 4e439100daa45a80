#pragma once

#include "engine/CEnvelopeFollower.h"
#include "engine/CRelaxed.h"
#include "engine/LogUnits.h"

#include <cstring>

// Look-ahead gain computer: peak level in log units, the maximum over a window of 6 x rate factor samples
// (the same time at every rate), quadratic soft knee around the threshold, the slow (Auto Gain) and main
// (attack/release) envelopes, and the linear gain.
//
// Threading: computeGain and the run operations run on the audio thread and never allocate; the setters may
// run on any thread (their fields are relaxed atomics read once per sample). setSampleRate, setWindowLength,
// reset and startOnSilence belong to the start sequence or the first processed sample after it.
class CGainComputer
{
  public:
    // Just under 3/32 log units: puts the threshold at an internal amplitude of 2^-3 = 0.125.
    static constexpr double kThresholdOffset = 0.093749953518;
    // Added to the slow and main envelope states before every use.
    static constexpr double kEnvelopeBias = 7e-15;
    // Level window: 6 samples at rate factor 1, up to 24 at rate factor 4.
    static constexpr int kWindowAtRateFactor1 = 6;
    static constexpr int kMaxWindow = 4 * kWindowAtRateFactor1;
    // Longest run that stepLevels takes in one call.
    static constexpr int kMaxRun = 32;

    CGainComputer();

    // The setter-written coefficients of one sample (or one short run of samples), read whole.
    struct Settings
    {
        double kneeHalfWidth;
        double kneeScale;
        double attack;
        double release;
        double slowOffset;
        bool autoGain;
    };
    Settings loadSettings() const
    {
        return {kneeHalfWidth.load(), kneeScale.load(),  attack.load(),
                release.load(),       slowOffset.load(), autoGain.load()};
    }

    void setSampleRate(double sampleRate);
    // 1 to kMaxWindow samples (6 x rate factor); the history of the longest window is always kept, so a new
    // length applies from the next sample.
    void setWindowLength(int samples)
    {
        windowLength = samples < 1 ? 1 : (samples > kMaxWindow ? kMaxWindow : samples);
    }
    int getWindowLength() const { return windowLength; }
    // Puts the computer in the state that silence settles it in: the level history at the level of a silent
    // sample, the main envelope at 0 and the slow envelope at its input for silence.
    void reset();
    // The slow envelope's input for silence depends on the release offset, which the owner sets after reset:
    // the owner calls this again with the settings in force when processing starts.
    void startOnSilence(const Settings& settings);

    // Attack and release in milliseconds; the coefficients follow the sample rate set before.
    void setAttack(double ms);
    void setRelease(double ms, double offsetDb);
    void setSoftKnee(double kneeDb);
    void setAutoGain(bool on) { autoGain = on; }

    // The three parts of computeGain, for callers that run each over several samples in turn: the level of a
    // peak (log units, floored at -160 dB), one step of window, knee and envelopes from that level giving the
    // gain value G (log units), and the linear gain of G (at most 1). Only stepLevel has state. stepLevels is
    // stepLevel on each of a run of at most kMaxRun levels in turn (levels and gainValues may be the same
    // array).
    static double levelOf(double peak);
    double stepLevel(double level, const Settings& settings);
    void stepLevels(const double* levels, double* gainValues, int n, const Settings& settings);
    static double gainFor(double gainValue);

    // stepLevels in two parts, for callers that overlap the envelopes with other work. oversOf turns a run of
    // at most kMaxRun levels into the overs of their windows, in place (its state is the level history;
    // values holds kMaxRun, and those past n are overwritten); it has no dependency from one sample to the
    // next and runs in vector lanes. EnvelopeRun then steps the slow and main envelopes with the state in
    // locals, giving G for each over (below); commit() stores the state. At most one EnvelopeRun per computer
    // at a time, and no other step meanwhile.
    void oversOf(double* values, int n, const Settings& settings);
    class EnvelopeRun;

    // peak: the larger absolute value of the undelayed post-gain samples. Returns the linear gain (at most 1)
    // and stores the gain value G in log units in gainValue.
    double computeGain(double peak, double& gainValue, const Settings& settings);
    double computeGain(double peak, double& gainValue)
    {
        return computeGain(peak, gainValue, loadSettings());
    }

    // The over (log units above the threshold, after the knee) for a window maximum w; exposed for tests.
    double overFor(double windowMaximum) const { return overFor(windowMaximum, loadSettings()); }
    static double overFor(double d, const Settings& settings)
    {
        const double a = settings.kneeHalfWidth;
        if (d - a >= 0.0)
            return d;
        const double e = (d + a) * 0.5;
        if (e < 0.0)
            return 0.0;
        return (e + e * d * settings.kneeScale) * 0.5;
    }

    const CEnvelopeFollower& getMainEnvelope() const { return mainEnvelope; }
    const CEnvelopeFollower& getSlowEnvelope() const { return slowEnvelope; }

  private:
    // The envelopes from an over, giving G.
    static double stepEnvelopes(CEnvelopeFollower& slow, CEnvelopeFollower& main, double slowRise,
                                double slowFall, double over, const Settings& settings);
    // Maxima over windows of Length values: the history and a run, oldest first, in a buffer of
    // kMaxWindow - 1 + kMaxRun values (overwritten).
    static void windowMaximaOf(double* buffer, int length, double* maxima);

    CRelaxed<double> inverseRate{1.0 / 44100.0}; // also read by the setters, which may run on any thread

    // Levels of the kMaxWindow - 1 previous samples, oldest first (log units); the window uses the newest
    // windowLength - 1 of them.
    double history[kMaxWindow - 1] = {};
    int windowLength = kWindowAtRateFactor1;

    CRelaxed<double> kneeHalfWidth{1e-9};            // a, log units
    CRelaxed<double> kneeScale{0.9999999 * 65536.0}; // 65536 x knee slope
    CRelaxed<double> attack{1.0};     // one-pole rise coefficient of the main envelope, per sample
    CRelaxed<double> release{-1.0};   // proportional fall coefficient of the main envelope, per sample
    CRelaxed<double> slowOffset{0.0}; // added to the over before the slow envelope (log units, negative)
    CRelaxed<bool> autoGain{false};

    double slowRise = 0.0; // per sample, from the sample rate
    double slowFall = 0.0;
    CEnvelopeFollower slowEnvelope;
    CEnvelopeFollower mainEnvelope;
};

inline double CGainComputer::levelOf(double peak)
{
    return LogUnits::levelOf(peak > 1e-8 ? peak : 1e-8);
}

inline double CGainComputer::gainFor(double gainValue)
{
    const double gain = LogUnits::gainOf(gainValue);
    return gain < 1.0 ? gain : 1.0;
}

inline double CGainComputer::stepEnvelopes(CEnvelopeFollower& slow, CEnvelopeFollower& main, double rise,
                                           double fall, double over, const Settings& settings)
{
    const double base = slow.stepOnePoleProportional(over + settings.slowOffset, rise, fall, kEnvelopeBias);
    double target = over > 0.0 ? over : 0.0;
    if (settings.autoGain)
        target = over > base ? over : base;
    return -main.stepOnePoleProportional(target, settings.attack, settings.release, kEnvelopeBias);
}

// The slow envelope in lane 0 of one vector, the main envelope in lane 1, one sample behind: the main
// envelope's input waits for the slow envelope's value, and within one step that would hold back the slow
// envelope's next step too. start takes the first over of a run (slow envelope alone), each step the next
// over, returning G of the over before it; finish returns G of the last (main envelope alone).
class CGainComputer::EnvelopeRun
{
  public:
    EnvelopeRun(CGainComputer& computer, const Settings& settings)
        : owner(&computer),
          envelopes(computer.slowEnvelope, computer.mainEnvelope,
                    CEnvelopeLanes{computer.slowRise, settings.attack},
                    CEnvelopeLanes{computer.slowFall, settings.release}, kEnvelopeBias),
          slowOffset(settings.slowOffset), autoGain(settings.autoGain)
    {
    }
    void start(double over)
    {
        const CEnvelopeLanes f = envelopes.value();
        envelopes.stepLane<0>(f, CEnvelopeLanes{over + slowOffset, 0.0});
        pendingBase = f[0];
        pendingOver = over;
    }
    __attribute__((always_inline)) double step(double nextOver)
    {
        const CEnvelopeLanes f = envelopes.value();
        envelopes.step(f, CEnvelopeLanes{nextOver + slowOffset, target()});
        pendingBase = f[0];
        pendingOver = nextOver;
        return -f[1];
    }
    double finish()
    {
        const CEnvelopeLanes f = envelopes.value();
        envelopes.stepLane<1>(f, CEnvelopeLanes{0.0, target()});
        return -f[1];
    }
    void commit() { envelopes.storeTo(owner->slowEnvelope, owner->mainEnvelope); }

  private:
    // The main envelope's input for the pending over (as stepEnvelopes).
    double target() const
    {
        const double floor = autoGain ? pendingBase : 0.0;
        return pendingOver > floor ? pendingOver : floor;
    }

    CGainComputer* owner;
    CEnvelopeFollower::ProportionalRun<true> envelopes;
    double slowOffset;
    bool autoGain;
    double pendingBase = 0.0; // the slow envelope's value for the pending over
    double pendingOver = 0.0; // the over whose G the next step or finish returns
};

// Window maxima of a run from a buffer of the history and the run's levels, oldest first, padded to
// kHistory + kMaxRun values (the buffer is overwritten): w[i] is the largest of the length values ending at
// buffer[kHistory + i]. Maxima over spans of 1, 2, 4, ... samples are built in passes over the whole buffer,
// then two overlapping spans of the largest power of two not above length cover each window. The passes have
// no dependency from one sample to the next and fixed lengths, so they go through vector lanes; the maximum
// of finite levels does not depend on the order it is taken in.
__attribute__((always_inline)) inline void CGainComputer::windowMaximaOf(double* spans, int length, double* w)
{
    constexpr int kHistory = kMaxWindow - 1;
    constexpr int kSize = kHistory + kMaxRun;
    int span = 1;
    for (; span * 2 <= length; span *= 2)
        for (int j = 0; j + span < kSize; ++j)
            spans[j] = spans[j + span] > spans[j] ? spans[j + span] : spans[j];
    const double* first = spans + kHistory - length + 1;
    const double* second = first + (length - span);
    for (int i = 0; i < kMaxRun; ++i)
        w[i] = second[i] > first[i] ? second[i] : first[i];
}

__attribute__((always_inline)) inline void CGainComputer::oversOf(double* values, int n, const Settings& s)
{
    constexpr int kHistory = kMaxWindow - 1;
    double buffer[kHistory + kMaxRun];
    std::memcpy(buffer, history, sizeof history);
    std::memcpy(buffer + kHistory, values, sizeof(double) * static_cast<unsigned>(n));
    for (int i = kHistory + n; i < kHistory + kMaxRun; ++i)
        buffer[i] = 0.0; // padding, read only for maxima past n
    // The whole history moves on by n, so that a longer window set later finds its earlier levels.
    std::memcpy(history, buffer + n, sizeof history);
    double window[kMaxRun];
    windowMaximaOf(buffer, windowLength, window);
    // The knee (overFor) four lanes at a time, with every candidate computed.
    typedef double Lanes __attribute__((vector_size(32)));
    const Lanes a = Lanes{} + s.kneeHalfWidth, k = Lanes{} + s.kneeScale, zero = {};
    for (int i = 0; i < n; i += 4)
    {
        Lanes w;
        std::memcpy(&w, window + i, sizeof w);
        const Lanes d = w + kThresholdOffset;
        const Lanes e = (d + a) * 0.5;
        const Lanes curve = (e + e * d * k) * 0.5;
        const Lanes knee = e < zero ? zero : curve;
        const Lanes over = d - a >= zero ? d : knee;
        std::memcpy(values + i, &over, sizeof over);
    }
}

inline void CGainComputer::stepLevels(const double* levels, double* gainValues, int n, const Settings& s)
{
    double values[kMaxRun];
    std::memcpy(values, levels, sizeof(double) * static_cast<unsigned>(n));
    oversOf(values, n, s);
    if (n < 1)
        return;
    EnvelopeRun run(*this, s);
    run.start(values[0]);
    for (int i = 0; i + 1 < n; ++i)
        gainValues[i] = run.step(values[i + 1]);
    gainValues[n - 1] = run.finish();
    run.commit();
}

inline double CGainComputer::stepLevel(double level, const Settings& settings)
{
    constexpr int kHistory = kMaxWindow - 1;
    double window = level;
    for (int k = kHistory - (windowLength - 1); k < kHistory; ++k)
        window = history[k] > window ? history[k] : window;
    for (int k = 0; k + 1 < kHistory; ++k)
        history[k] = history[k + 1];
    history[kHistory - 1] = level;
    return stepEnvelopes(slowEnvelope, mainEnvelope, slowRise, slowFall,
                         overFor(window + kThresholdOffset, settings), settings);
}

inline double CGainComputer::computeGain(double peak, double& gainValue, const Settings& settings)
{
    gainValue = stepLevel(levelOf(peak), settings);
    return gainFor(gainValue);
}
