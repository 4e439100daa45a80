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

    // stepOnePoleProportional (OnePole) or stepLinearProportional over a run with fixed coefficients, for the
    // loops whose recursions bound the chain: two envelopes of one kind side by side in vector lanes, with
    // the same results bit for bit, arranged for a shorter chain of dependent steps.
    template <bool OnePole> class ProportionalRun;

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

// Two doubles, one envelope in each lane. Vector types also keep the choices below free of branches: which
// way an envelope goes follows the signal, and a branch on it would often be mispredicted.
typedef double CEnvelopeLanes __attribute__((vector_size(16)));

// Where an envelope goes follows from x > f alone. Rising, the fall term is zero, so the floor is x and the
// result is the smaller of x and the rise candidate; falling (or level), the rise term is zero, so the result
// is the larger of the fall candidate and x. Each candidate is computed straight from f and one is picked.
// The envelope rose exactly when the rise candidate capped at x lies above f (falling, it is at most x, at
// most f). The fall term is (fall x speed) x (f - x) = (-fall x speed) x (x - f), bit for bit (rounding is
// symmetric), and is taken from the acceleration factor at the start of the step, beside the first
// subtraction. The per-step form runs all of this through one longer chain (the acceleration factor waits
// for the result, the fall term for the acceleration factor).
// A lane without an envelope idles at 0.
template <bool OnePole> class CEnvelopeFollower::ProportionalRun
{
  public:
    using Lanes = CEnvelopeLanes;

    ProportionalRun(const CEnvelopeFollower& a, const CEnvelopeFollower& b, Lanes riseOf, Lanes fallOf,
                    double biasOf)
        : state{a.state, b.state}, speed{a.speed, b.speed}, rise(riseOf), negativeFall(-fallOf),
          bias(Lanes{} + biasOf), accelerationStep{a.accelerationStep, b.accelerationStep},
          restart(accelerationStep < kSpeedCap ? accelerationStep : Lanes{} + kSpeedCap)
    {
    }

    // What a step returns: the state before it (plus the bias, one-pole).
    Lanes value() const
    {
        if constexpr (OnePole)
            return state + bias;
        else
            return state;
    }

    // One step with input x, given f = value().
    __attribute__((always_inline)) void step(Lanes f, Lanes x)
    {
        const Lanes d = x - f;
        const Lanes up = OnePole ? f + rise * d : f + rise;
        const Lanes down = f + (negativeFall * speed) * d;
        const Lanes risen = x < up ? x : up;
        const Lanes fallen = down > x ? down : x;
        state = x > f ? risen : fallen;
        const Lanes sum = speed + accelerationStep;
        const Lanes grown = sum < kSpeedCap ? sum : Lanes{} + kSpeedCap;
        speed = risen > f ? restart : grown;
    }

    // step for lane Lane alone; the other lane keeps its state.
    template <int Lane> __attribute__((always_inline)) void stepLane(Lanes f, Lanes x)
    {
        const Lanes oldState = state, oldSpeed = speed;
        step(f, x);
        constexpr int kOther = 1 - Lane;
        state[kOther] = oldState[kOther];
        speed[kOther] = oldSpeed[kOther];
    }

    void storeTo(CEnvelopeFollower& a) const
    {
        a.state = state[0];
        a.speed = speed[0];
    }
    void storeTo(CEnvelopeFollower& a, CEnvelopeFollower& b) const
    {
        storeTo(a);
        b.state = state[1];
        b.speed = speed[1];
    }

  private:
    Lanes state;
    Lanes speed;
    Lanes rise;
    Lanes negativeFall;
    Lanes bias;
    Lanes accelerationStep;
    Lanes restart;
};
