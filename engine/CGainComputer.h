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
    // Knee and envelopes from a window maximum, giving G.
    static double stepEnvelopes(CEnvelopeFollower& slow, CEnvelopeFollower& main, double slowRise,
                                double slowFall, double windowMaximum, const Settings& settings);
    template <int Length> static void windowMaximaOf(double* buffer, double* maxima);
    template <int Length>
    void stepLevelsOf(const double* levels, double* gainValues, int n, const Settings& settings);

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
                                           double fall, double window, const Settings& settings)
{
    const double over = overFor(window + kThresholdOffset, settings);

    const double base = slow.stepOnePoleProportional(over + settings.slowOffset, rise, fall, kEnvelopeBias);
    double target = over > 0.0 ? over : 0.0;
    if (settings.autoGain)
        target = over > base ? over : base;
    return -main.stepOnePoleProportional(target, settings.attack, settings.release, kEnvelopeBias);
}

// Window maxima of a run from a buffer of the history and the run's levels, oldest first, padded to
// kHistory + kMaxRun values (the buffer is overwritten): w[i] is the largest of the Length values ending at
// buffer[kHistory + i]. Maxima over spans of 1, 2, 4, ... samples are built in passes over the whole buffer,
// then two overlapping spans of the largest power of two not above Length cover each window. The passes have
// no dependency from one sample to the next and fixed lengths, so they go through vector lanes; the maximum
// of finite levels does not depend on the order it is taken in.
template <int Length> inline void CGainComputer::windowMaximaOf(double* spans, double* w)
{
    constexpr int kHistory = kMaxWindow - 1;
    constexpr int kSize = kHistory + kMaxRun;
    int span = 1;
    for (; span * 2 <= Length; span *= 2)
        for (int j = 0; j + span < kSize; ++j)
            spans[j] = spans[j + span] > spans[j] ? spans[j + span] : spans[j];
    const double* first = spans + kHistory - Length + 1;
    const double* second = first + (Length - span);
    for (int i = 0; i < kMaxRun; ++i)
        w[i] = second[i] > first[i] ? second[i] : first[i];
}

// The envelopes and the results live in locals for the run: a store through gainValues could otherwise alias
// the envelopes and force the recursion's state through memory on every sample. The shortest window (the
// one at rate factor 1) is kept in locals too, newest last: there its maximum costs a few independent
// comparisons beside the envelope recursion that bounds this loop. Longer windows come from windowMaximaOf.
template <int Length>
inline void CGainComputer::stepLevelsOf(const double* levels, double* gainValues, int n, const Settings& s)
{
    constexpr int kHistory = kMaxWindow - 1;
    CEnvelopeFollower slow = slowEnvelope, main = mainEnvelope;
    const double rise = slowRise, fall = slowFall;
    double values[kMaxRun];
    if constexpr (Length <= kWindowAtRateFactor1)
    {
        constexpr int kKept = Length - 1;
        double recent[kKept > 0 ? kKept : 1];
        for (int k = 0; k < kKept; ++k)
            recent[k] = history[kHistory - kKept + k];
        for (int i = 0; i < n; ++i)
        {
            const double level = levels[i];
            double window = level;
            for (int k = 0; k < kKept; ++k)
                window = recent[k] > window ? recent[k] : window;
            for (int k = 0; k + 1 < kKept; ++k)
                recent[k] = recent[k + 1];
            if constexpr (kKept > 0)
                recent[kKept - 1] = level;
            values[i] = stepEnvelopes(slow, main, rise, fall, window, s);
        }
    }
    else
    {
        double buffer[kHistory + kMaxRun];
        std::memcpy(buffer, history, sizeof history);
        std::memcpy(buffer + kHistory, levels, sizeof(double) * static_cast<unsigned>(n));
        for (int i = kHistory + n; i < kHistory + kMaxRun; ++i)
            buffer[i] = 0.0; // padding, read only for maxima past n
        double window[kMaxRun];
        windowMaximaOf<Length>(buffer, window);
        for (int i = 0; i < n; ++i)
            values[i] = stepEnvelopes(slow, main, rise, fall, window[i], s);
    }
    slowEnvelope = slow;
    mainEnvelope = main;
    // The whole history moves on by n, so that a longer window set later finds its earlier levels.
    const int shift = n < kHistory ? n : kHistory;
    for (int k = 0; k < kHistory - shift; ++k)
        history[k] = history[k + shift];
    for (int k = kHistory - shift; k < kHistory; ++k)
        history[k] = levels[n - (kHistory - k)];
    std::memcpy(gainValues, values, sizeof(double) * static_cast<unsigned>(n));
}

inline void CGainComputer::stepLevels(const double* levels, double* gainValues, int n, const Settings& s)
{
    switch (windowLength)
    {
    case kWindowAtRateFactor1:
        stepLevelsOf<kWindowAtRateFactor1>(levels, gainValues, n, s);
        break;
    case 2 * kWindowAtRateFactor1:
        stepLevelsOf<2 * kWindowAtRateFactor1>(levels, gainValues, n, s);
        break;
    case kMaxWindow:
        stepLevelsOf<kMaxWindow>(levels, gainValues, n, s);
        break;
    default:
        for (int i = 0; i < n; ++i)
            gainValues[i] = stepLevel(levels[i], s);
        break;
    }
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
    return stepEnvelopes(slowEnvelope, mainEnvelope, slowRise, slowFall, window, settings);
}

inline double CGainComputer::computeGain(double peak, double& gainValue, const Settings& settings)
{
    gainValue = stepLevel(levelOf(peak), settings);
    return gainFor(gainValue);
}
