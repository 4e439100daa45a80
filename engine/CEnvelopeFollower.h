#pragma once

// Adaptive envelope follower, the one envelope kind of the engine (slow, main, enhance and Auto Comp
// instances). Above its input it falls toward it but never below it; below its input it rises toward it
// (one-pole or by a fixed step per sample) but never above it. The fall rate is scaled by an acceleration
// factor that restarts at one step after every rise and grows by one step per sample up to kSpeedCap, which
// gives an automatic hold before the release.
//
// Every step returns the value before the step, so an envelope's effect lags its input by one sample.
// Audio thread only; never allocates. Coefficients are passed per step because some of them are written by
// parameter setters on another thread and loaded by the caller once per sample.
class CEnvelopeFollower
{
  public:
    static constexpr double kSpeedCap = 0.9999999995;

    void clear()
    {
        state = 0.0;
        speed = 0.0;
    }
    // Starts the envelope at value (in the instance's unit) with no acceleration, as clear does at 0.
    void start(double value)
    {
        state = value;
        speed = 0.0;
    }
    void setAccelerationStep(double step) { accelerationStep = step; }

    double getState() const { return state; }
    double getSpeed() const { return speed; }

    // One-pole rise with coefficient rise, proportional fall with coefficient fall (negative). The bias is
    // added to the state before use (7e-15 for the slow and main envelopes, which keeps them off denormals).
    double stepOnePoleProportional(double x, double rise, double fall, double bias)
    {
        const double f = state + bias;
        const double up = f + rise * (x - f > 0.0 ? x - f : 0.0);
        const double down = f + fall * speed * (f - x > 0.0 ? f - x : 0.0);
        settle(f, up, down, x);
        return f;
    }

    // Linear rise by at most rise per sample, proportional fall with coefficient fall (negative).
    double stepLinearProportional(double x, double rise, double fall)
    {
        const double f = state;
        const double up = f + rise;
        const double down = f + fall * speed * (f - x > 0.0 ? f - x : 0.0);
        settle(f, up, down, x);
        return f;
    }

    // Linear rise by at most rise per sample, linear fall by at most |fall| x acceleration factor per sample.
    double stepLinearLinear(double x, double rise, double fall)
    {
        const double f = state;
        const double up = f + rise;
        const double down = f + fall * speed;
        settle(f, up, down, x);
        return f;
    }

  private:
    void settle(double f, double up, double down, double x)
    {
        const double floor = down > x ? down : x;
        const double next = floor < up ? floor : up;
        state = next;
        if (f - next < 0.0)
        {
            speed = accelerationStep > kSpeedCap ? kSpeedCap : accelerationStep;
        }
        else
        {
            const double sum = speed + accelerationStep;
            speed = sum > kSpeedCap ? kSpeedCap : sum;
        }
    }

    double state = 0.0;            // f without the bias; log units or linear amplitude, by instance
    double speed = 0.0;            // acceleration factor S, 0 to kSpeedCap
    double accelerationStep = 0.0; // per sample, from the sample rate
};
