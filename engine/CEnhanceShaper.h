#pragma once

#include "engine/CEnvelopeFollower.h"
#include "engine/CRelaxed.h"

// Enhance and Safe Mode shaper: a parabolic soft saturator whose small-signal gain falls with an envelope of
// the recent peak level, mixed with the dry signal. The envelope is stepped on the samples entering the
// enhance delay (owned by the engine) and the curve applied to the samples leaving it.
//
// Threading: stepEnvelope and shape run on the audio thread and never allocate; setEnhance and setSafeMode
// may run on any thread. A sample processed while a setter runs may see a mixture of old and new
// coefficients.
class CEnhanceShaper
{
  public:
    // Cap of the envelope value the curve uses.
    static constexpr double kEnvelopeCap = 0.707;

    // Coefficients of one sample, loaded once and shared by both channels.
    struct Curve
    {
        double k1;
        double k2;
        double wet;
        double dry;
        double rise; // linear rise of the envelope per sample
    };

    CEnhanceShaper();

    void setSampleRate(double sampleRate);
    void reset() { envelope.clear(); }

    void setEnhance(double amount);
    void setSafeMode(bool on);

    Curve loadCurve() const { return {k1.load(), k2.load(), wet.load(), dry.load(), rise.load()}; }

    // Steps the envelope with 4 x the larger absolute value entering the stage; returns the capped previous
    // envelope value l.
    double stepEnvelope(double largerMagnitude, const Curve& c)
    {
        const double env = envelope.stepLinearProportional(4.0 * largerMagnitude, c.rise, fall);
        return env < kEnvelopeCap ? env : kEnvelopeCap;
    }
    double stepEnvelope(double largerMagnitude) { return stepEnvelope(largerMagnitude, loadCurve()); }

    // stepEnvelope over a run with the envelope in locals, for callers that overlap it with other work: step
    // takes 4 x the larger magnitude and returns l; commit() stores the state. At most one per shaper at a
    // time, and no other step meanwhile.
    class EnvelopeRun
    {
      public:
        EnvelopeRun(CEnhanceShaper& shaper, const Curve& c)
            : owner(&shaper), envelope(shaper.envelope, CEnvelopeFollower{}, CEnvelopeLanes{c.rise, c.rise},
                                       CEnvelopeLanes{shaper.fall, shaper.fall}, 0.0)
        {
        }
        __attribute__((always_inline)) double step(double scaledMagnitude)
        {
            const CEnvelopeLanes f = envelope.value();
            envelope.step(f, CEnvelopeLanes{scaledMagnitude, 0.0});
            return f[0] < kEnvelopeCap ? f[0] : kEnvelopeCap;
        }
        void commit() { envelope.storeTo(owner->envelope); }

      private:
        CEnhanceShaper* owner;
        CEnvelopeFollower::ProportionalRun<false> envelope;
    };

    // The curve on one delayed sample d. (1 - o) is held at zero beyond |v| = 1, so samples more than 6 dB
    // over the internal ceiling come out at zero instead of with their sign inverted.
    static double shape(double d, double l, const Curve& c)
    {
        const double v = 4.0 * d;
        const double magnitude = v < 0.0 ? -v : v;
        const double o = l > magnitude ? l : magnitude;
        double w = o * c.k1 + c.k2;
        if (w > 1.0)
            w = 1.0;
        const double headroom = 1.0 - o > 0.0 ? 1.0 - o : 0.0;
        const double shaped = headroom * v * w;
        return shaped * c.wet + d * c.dry;
    }

    double getAmount() const { return amount; }
    double getRateScale() const { return rateScale; }
    const CEnvelopeFollower& getEnvelope() const { return envelope; }

  private:
    void updateRise();

    CRelaxed<double> inverseRate{1.0 / 44100.0}; // also read by the setters, which may run on any thread
    CRelaxed<double> amount{0.0};                // last value given to setEnhance, 0 to 1.25
    CRelaxed<double> rateScale{1.0};             // slows the envelope's rise above 100 percent, 1 to 5
    CRelaxed<bool> safeMode{false};
    CRelaxed<double> k1{0.0};
    CRelaxed<double> k2{1.0};
    CRelaxed<double> wet{0.0};
    CRelaxed<double> dry{1.0};
    CRelaxed<double> rise{0.0}; // linear rise per sample
    double fall = 0.0;          // proportional fall coefficient per sample, negative
    CEnvelopeFollower envelope;
};
