#pragma once

#include "engine/CEnvelopeFollower.h"
#include "engine/CRelaxed.h"
#include "engine/LogUnits.h"

// Look-ahead gain computer: peak level in log units, six-sample maximum, quadratic soft knee around the
// threshold, the slow (Auto Gain) and main (attack/release) envelopes, and the linear gain.
//
// Threading: computeGain runs on the audio thread and never allocates; the setters may run on any thread
// (their fields are relaxed atomics read once per sample). setSampleRate and reset belong to the start
// sequence.
class CGainComputer
{
  public:
    // Just under 3/32 log units: puts the threshold at an internal amplitude of 2^-3 = 0.125.
    static constexpr double kThresholdOffset = 0.093749953518;
    // Added to the slow and main envelope states before every use.
    static constexpr double kEnvelopeBias = 7e-15;

    CGainComputer();

    void setSampleRate(double sampleRate);
    // Clears the envelopes, not the level history (that is 0 at construction only).
    void reset();

    void setAttack(double t);
    void setRelease(double t, double offsetDb);
    void setSoftKnee(double kneeDb);
    void setAutoGain(bool on) { autoGain = on; }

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

    // The three parts of computeGain, for callers that run each over several samples in turn: the level of a
    // peak (log units, floored at -160 dB), one step of window, knee and envelopes from that level giving the
    // gain value G (log units), and the linear gain of G (at most 1). Only stepLevel has state.
    static double levelOf(double peak);
    double stepLevel(double level, const Settings& settings);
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
    CRelaxed<double> inverseRate{1.0 / 44100.0}; // also read by the setters, which may run on any thread

    double history[5] = {}; // levels of the five previous samples, newest first (log units)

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

inline double CGainComputer::stepLevel(double level, const Settings& settings)
{
    double window = level;
    for (double h : history)
        window = h > window ? h : window;
    history[4] = history[3];
    history[3] = history[2];
    history[2] = history[1];
    history[1] = history[0];
    history[0] = level;

    const double over = overFor(window + kThresholdOffset, settings);

    const double slow =
        slowEnvelope.stepOnePoleProportional(over + settings.slowOffset, slowRise, slowFall, kEnvelopeBias);
    double target = over > 0.0 ? over : 0.0;
    if (settings.autoGain)
        target = over > slow ? over : slow;
    return -mainEnvelope.stepOnePoleProportional(target, settings.attack, settings.release, kEnvelopeBias);
}

inline double CGainComputer::computeGain(double peak, double& gainValue, const Settings& settings)
{
    gainValue = stepLevel(levelOf(peak), settings);
    return gainFor(gainValue);
}
