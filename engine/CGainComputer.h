#pragma once

#include "engine/CEnvelopeFollower.h"
#include "engine/CRelaxed.h"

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

    // peak: the larger absolute value of the undelayed post-gain samples. Returns the linear gain (at most 1)
    // and stores the gain value G in log units in gainValue.
    double computeGain(double peak, double& gainValue);

    // The over (log units above the threshold, after the knee) for a window maximum w; exposed for tests.
    double overFor(double windowMaximum) const;

    const CEnvelopeFollower& getMainEnvelope() const { return mainEnvelope; }
    const CEnvelopeFollower& getSlowEnvelope() const { return slowEnvelope; }

  private:
    double inverseRate = 1.0 / 44100.0;

    double history[5] = {}; // levels of the five previous samples, newest first (log units)

    CRelaxed<double> kneeHalfWidth{1e-9}; // a, log units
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
