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
    void reset() { envelope.clear(); }

    // estimate: the larger reconstruction estimate of the frame. Returns a linear gain of at most 1.
    double gainFor(double estimate);

    const CEnvelopeFollower& getEnvelope() const { return envelope; }

  private:
    double rise = 0.0; // log units per sample
    double fall = 0.0; // log units per sample at full acceleration, negative
    CEnvelopeFollower envelope;
};

inline double CAutoComp::gainFor(double estimate)
{
    double v = 2.0 * estimate;
    if (!(v > 1e-8))
        v = 1e-8;
    const double level = LogUnits::levelOf(v) + kLevelOffset;
    const double s = envelope.stepLinearLinear(level, rise, fall);
    const double gain = LogUnits::gainOf(-s);
    return gain < 1.0 ? gain : 1.0;
}
