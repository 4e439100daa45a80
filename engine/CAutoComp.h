#pragma once

#include "engine/CEnvelopeFollower.h"
#include "engine/LogUnits.h"

// Auto Comp: a very fast second limiter driven by the reconstruction estimate. Its gain is applied through
// the over delay, ahead of the estimated peak. The level is 2 x estimate in log units plus 5.9 dB, so the
// envelope rises once the interpolated peak exceeds full scale by about 0.12 dB.
//
// Threading: audio thread only (setSampleRate and reset belong to the start sequence); never allocates.
class CAutoComp
{
  public:
    static constexpr double kLevelOffset = 0.030624009; // log units (5.9 dB)

    void setSampleRate(double sampleRate);
    // The envelope starts where silence leaves it, at the level floor: from 0 it would meet the first
    // material 0.8 log units nearer its overs than after any stretch of silence.
    void reset() { envelope.start(levelOf(0.0)); }

    // estimate: the larger reconstruction estimate of the frame. Returns a linear gain of at most 1.
    double gainFor(double estimate) { return gainOf(stepLevel(levelOf(estimate))); }

    // The parts of gainFor, for callers that run each over several samples in turn: the level of an estimate
    // (log units), one envelope step giving the gain value G (log units), and its linear gain. Only stepLevel
    // has state.
    static double levelOf(double estimate);
    double stepLevel(double level) { return -envelope.stepLinearLinear(level, rise, fall); }
    static double gainOf(double gainValue);

    const CEnvelopeFollower& getEnvelope() const { return envelope; }

  private:
    double rise = 0.0; // log units per sample
    double fall = 0.0; // log units per sample at full acceleration, negative
    CEnvelopeFollower envelope;
};

inline double CAutoComp::levelOf(double estimate)
{
    double v = 2.0 * estimate;
    if (!(v > 1e-8))
        v = 1e-8;
    return LogUnits::levelOf(v) + kLevelOffset;
}

inline double CAutoComp::gainOf(double gainValue)
{
    const double gain = LogUnits::gainOf(gainValue);
    return gain < 1.0 ? gain : 1.0;
}
