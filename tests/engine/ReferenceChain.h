/*
 * Limits one frame at a time: the input is conditioned and scaled, then delayed while a window of
 * recent peaks drives the gain envelopes. The enhance curve, a second gain stage fed by estimated
 * inter-sample peaks, and dither with error feedback follow. In stereo both channels share each
 * gain, taken from the larger of the two. Setters store coefficients and targets that the next
 * frame reads; attack and release are computed from the current rate, so set the rate first. The
 * first frame after construction or a reset builds the delays and idle states.
 */
#pragma once

#include "engine/ReconstructionFilterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A plain model of the limiter chain, one sample at a time in the order the chain is described, with the
// C library's logarithm and power and no runs, vector lanes or locals tricks. The engine reorders and
// vectorises the same arithmetic; comparing the two within a tolerance catches an output that is wrong but
// stable, which the golden hashes only notice when it changes. Same setter names and units as the engine;
// settings apply from the next sample. Processing only (no bypass path).
class CReferenceChain
{
  public:
    CReferenceChain() { setSampleRate(44100.0); }

    void setSampleRate(double sampleRate)
    {
        rate = sampleRate;
        const int truncated = static_cast<int>(sampleRate);
        // At 96000 Hz both factors are 2, which doubles the delays and makes the smoothing 1/512.
        // Their limits differ: at 50500 Hz the delays double but the smoothing stays 1/256. The
        // delays take their new length only at the next start, so a rate change needs a reset.
        rateFactor = truncated > 100000 ? 4 : (truncated > 50000 ? 2 : 1);
        const int ratio = truncated <= 51000 ? 1 : (truncated <= 102000 ? 2 : (truncated <= 204000 ? 4 : 1));
        smoothing = 1.0 / (ratio * 256.0);
        setEnhance(enhanceAmount); // the enhance rise follows the rate; attack and release do not
    }
    // Settings, the dither generators and the guard's sign survive; the delays, envelopes and
    // error history are rebuilt by the next frame.
    void reset() { started = false; }

    void setInputGain(double g) { inputTarget = 0.125 * g; } // applied 18 dB lower, as the chain's scale asks
    void setOutputGain(double g) { outputTarget = g; }
    // The factor 19.26591972 cancels apart from rounding, leaving 1000 / (rate x ms): 1 ms at
    // 48000 Hz closes 1/48 of the distance per sample.
    void setAttack(double ms) { attack = (1.0 / rate) / (ms * 19.26591972 * 0.001) * 19.26591972; }
    void setRelease(double ms, double offsetDb)
    {
        // Negative because Envelope adds the fall to its value.
        release = -(1.0 / rate) / (ms * 19.26591972 * 0.001) * 19.26591972;
        slowOffset = offsetDb * -0.00519051;
    }
    void setSoftKnee(double kneeDb)
    {
        // The floor keeps the division below finite when the knee is 0.
        kneeHalfWidth = std::max(kneeDb * 0.005190513, 1e-9);
        // This is 1 / kneeHalfWidth, capped just under 65536; a 10 dB knee gives about 19.27.
        kneeScale = 65536.0 * std::min((1.0 / kneeHalfWidth) * 1.52587890625e-05, 0.9999999);
    }
    void setEnhance(double amount)
    {
        enhanceAmount = amount;
        // Up to amount 1 the linear rise takes 60 ms to climb from 0 to 1.
        enhanceRise = (1.0 / rate) / (0.06 * (amount > 1.0 ? (amount - 1.0) * 16.0 + 1.0 : 1.0));
        const double m = std::min(amount, 1.0);
        k1 = safeMode ? 1.0 - m : 0.0;
        k2 = safeMode ? 1.0 - (1.0 - m) * 0.5 : 1.0;
        dry = safeMode ? 0.0 : 1.0 - m;
        wet = safeMode ? 0.5 : m * 0.5;
    }
    void setSafeMode(bool on)
    {
        safeMode = on;
        setEnhance(enhanceAmount);
    }
    void setAutoGain(bool on) { autoGain = on; }
    void setMeterMode(bool on) { meterMode = on; }
    void setAutoComp(bool on) { autoComp = on; }
    void setDitherOff(bool off) { ditherOff = off; }
    void setWordLength(int code)
    {
        // Code 8 keeps the top 16 bits and any other code the top 24; amplitude is about one step
        // at that width, 2^-15 or 2^-23.
        mask = code == 8 ? 0xFFFF0000u : 0xFFFFFF00u;
        amplitude = code == 8 ? 3.051758176297924e-05 : 1.1920930376163766e-07;
    }
    void setNoiseShaping(int type)
    {
        static const double kTypes[5][5] = {
            {0.0, 0.0, 0.0, 0.0, 0.0},
            {-0.61621736736, 0.6154170215199999, -0.235438679392, -0.063330073184, 0.075920317088},
            {-0.5730451848161229, 0.49280245227947794, -0.1544755148167014, 0.0, 0.0},
            {-0.5082499875000001, 0.54125, -0.48974952125000004, 0.39749999705, -0.1537247425},
            {-0.40575, 0.24595461359999998, -0.027300462712499998, 0.0, 0.0},
        };
        if (type >= 0 && type <= 4)
            std::copy(kTypes[type], kTypes[type] + 5, shaping);
        shapingType = type;
    }
    void setDitherDepth(double depth)
    {
        // The stored errors carry a factor of 1024, so with this 1/256 the feedback is 4 x depth
        // times the coefficients: a depth of 0.25 applies them at face value.
        ditherDepth = depth * 0.00390625;
        setNoiseShaping(shapingType);
    }

    void processStereo(double inL, double inR, double& outL, double& outR)
    {
        double in[2] = {inL, inR}, out[2];
        process(in, out, 2);
        outL = out[0];
        outR = out[1];
    }
    void processMono(double in, double& out) { process(&in, &out, 1); }

  private:
    struct Envelope
    {
        double state = 0.0, speed = 0.0;
        // rise > 0: one-pole coefficient (onePole) or linear step; fall < 0: proportional or linear.
        double step(double x, bool onePole, double rise, bool proportionalFall, double fall, double accel,
                    double bias)
        {
            // f is the value before this step and is also what step returns, so a gain follows its
            // input one frame late.
            const double f = state + bias;
            const double up = onePole ? f + rise * std::max(x - f, 0.0) : f + rise;
            const double down = proportionalFall ? f + fall * speed * std::max(f - x, 0.0) : f + fall * speed;
            // The state takes the input itself when that is within reach, else the nearer limit:
            // from f = 0.5 with x = 1 and a linear rise of 0.1 it becomes 0.6.
            state = std::min(std::max(down, x), up);
            // A rise restarts the speed at one accel step. Otherwise it grows towards its cap just
            // below 1, so a fall begins slowly and gathers pace.
            speed = f - state < 0.0 ? std::min(accel, 0.9999999995) : std::min(speed + accel, 0.9999999995);
            return f;
        }
    };
    // A delay of values.size() calls. It must be filled by start before use, as an empty ring has
    // no slot to read and the modulo would divide by zero.
    struct Ring
    {
        std::vector<double> values;
        size_t at = 0;
        double pass(double x)
        {
            const double out = values[at];
            values[at] = x;
            at = (at + 1) % values.size();
            return out;
        }
    };

    // Equal to log2(x) / 32, which linear undoes up to its cap of 1. The ceiling 0.125 gives -3/32
    // = -0.09375, so the offset added in process puts the threshold at distance 0.
    static double level(double x) { return std::log10(x) * 0.10381025297867275; }
    static double linear(double g) { return std::min(std::pow(2.0, 32.0 * g), 1.0); }
    double overFor(double d) const
    {
        const double a = kneeHalfWidth;
        if (d - a >= 0.0)
            return d;
        // With kneeScale = 1/a the result is (d + a)^2 / (4a): 0 at d = -a and a at d = a, so it
        // meets both outer branches without a jump.
        const double e = (d + a) * 0.5;
        return e < 0.0 ? 0.0 : (e + e * d * kneeScale) * 0.5;
    }
    static double quantise(double v, std::uint32_t m)
    {
        // Values at or beyond full scale saturate, since converting them to int32 could overflow.
        // The negated test also sends NaN to the positive limit.
        std::int32_t i = !(v < 1.0)    ? 2147483647
                         : !(v > -1.0) ? -2147483647 - 1
                                       : static_cast<std::int32_t>(v * 2147483646.0);
        // Clearing low bits rounds downwards, also for negative values: with the 16-bit mask, -1
        // becomes -65536.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) & m) * 4.656612875245797e-10;
    }

    void start()
    {
        const int f = rateFactor;
        for (int c = 0; c < 2; ++c)
        {
            // The three delays add up to 104 samples at factor 1 and 208 at factor 2, which is the
            // latency of the chain.
            lookAhead[c] = {std::vector<double>(14 * f, 0.0)};
            enhanceDelay[c] = {std::vector<double>(40 * f, 0.0)};
            overDelay[c] = {std::vector<double>(50 * f, 0.0)};
            dc[c] = 0.0;
            reconstruction[c].assign(55, 0.0);
            errors[c].assign(5, 0.0);
        }
        // Starting on the targets avoids a fade-in; only later changes are smoothed.
        inputGain = inputTarget;
        outputGain = outputTarget;
        levels.assign(6 * f, level(1e-8)); // as silence leaves them
        main = {};
        slow = {};
        slow.state = overFor(level(1e-8) + 0.093749953518) + slowOffset;
        enhanceEnvelope = {};
        compEnvelope = {};
        compEnvelope.state = level(1e-8) + 0.030624009;
        started = true;
    }

    void process(const double* in, double* out, int channels)
    {
        if (!started)
            start();
        const double d = 1.0 / rate;
        double a[2], e[2], y[2];
        double peak = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            // NaN fails this comparison too, so neither it nor a huge value can lodge in the
            // recursive states.
            double x = std::fabs(in[c]) <= 1000.0 ? in[c] : 0.0;
            if (x == 0.0)
                x = guard;
            // Tracks the mean with a time constant of 2 seconds; the next line subtracts it.
            dc[c] += (x - dc[c]) * (1.0 / (2.0 * rate));
            x = (x - dc[c]) * inputGain;
            peak = std::max(peak, std::fabs(x));
            a[c] = lookAhead[c].pass(x);
        }
        // A peak stays in the window for 6 x rateFactor frames while its audio waits 14 x
        // rateFactor, which gives the attack time to lower the gain first.
        levels.erase(levels.begin());
        levels.push_back(level(std::max(peak, 1e-8)));
        const double over = overFor(*std::max_element(levels.begin(), levels.end()) + 0.093749953518);
        // The slow envelope runs even with auto gain off, so its state is current when the switch
        // is turned on.
        const double base = slow.step(over + slowOffset, true, d * 4.545454545454546 * 19.26591972, true,
                                      -d * 0.03333333333333333 * 19.26591972, 0.5 * d, 7e-15);
        const double target = autoGain ? std::max(over, base) : std::max(over, 0.0);
        const double gain = linear(-main.step(target, true, attack, true, release, 50.0 * d, 7e-15));

        double larger = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            e[c] = a[c] * gain;
            larger = std::max(larger, std::fabs(e[c]));
        }
        const double env =
            enhanceEnvelope.step(4.0 * larger, false, enhanceRise, true,
                                 -d * 3.3333333333333335 * 19.26591972, 7.142857142857143 * d, 0.0);
        // The cap stops a loud envelope from muting quiet samples: 1 - o keeps at least 0.293
        // while |v| is no larger than 0.707.
        const double l = std::min(env, 0.707);
        double estimate = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            const double delayed = enhanceDelay[c].pass(e[c]);
            const double v = 4.0 * delayed;
            const double o = std::max(l, std::fabs(v));
            const double w = std::min(o * k1 + k2, 1.0);
            const double shaped = std::max(1.0 - o, 0.0) * v * w;
            // The factor 8 undoes the 0.125 of the input gain, so a sample at the ceiling leaves
            // at 1.0 with an output gain of 1.
            y[c] = (shaped * wet + delayed * dry) * (outputGain * 8.0);
            if (meterMode || autoComp)
            {
                std::vector<double>& h = reconstruction[c];
                h.pop_back();
                h.insert(h.begin(), std::clamp(y[c], -1.0, 1.0));
                for (int j = 0; j < 4; ++j)
                {
                    double sum = 0.0;
                    for (int k = 0; k < 55; ++k)
                        sum += kReconstructionFilter[4 * k + j] * h[k];
                    estimate = std::max(estimate, std::fabs(sum));
                }
            }
        }
        double compGain = 1.0;
        if (autoComp)
        {
            // Full-scale DC estimates about 0.25, so v is 0.5 and its level -0.03125. Adding
            // 0.030624009 leaves it just below zero, so reduction begins roughly 0.12 dB over full
            // scale.
            const double v = std::max(2.0 * estimate, 1e-8);
            compGain = linear(-compEnvelope.step(level(v) + 0.030624009, false, 1000.0 * d, false, -2.0 * d,
                                                 7.142857142857143 * d, 0.0));
        }
        std::int32_t r[2] = {0, 0};
        if (!ditherOff)
        {
            const std::uint32_t previous = first;
            first = (((previous & ~2u) | 1u) * 69069u) >> 1;
            // The dither is the difference of successive generator values, so neighbouring values
            // partly cancel. Both are below 2^31, so it fits in an int32.
            r[0] = static_cast<std::int32_t>(previous - first);
            if (channels == 2)
            {
                const std::int32_t previousSecond = second;
                // Derived from the new first, so the left channel's step must come before this
                // one.
                second = static_cast<std::int32_t>(first * 1794865u) >> 1;
                r[1] = static_cast<std::int32_t>(static_cast<std::int64_t>(previousSecond) - second);
            }
        }
        for (int c = 0; c < channels; ++c)
        {
            // The delay lets compGain start to fall before the peak that caused it comes out.
            double v = overDelay[c].pass(y[c]);
            if (autoComp)
                v *= compGain;
            if (!ditherOff)
            {
                std::vector<double>& E = errors[c];
                double feedback = 0.0;
                for (int k = 0; k < 5; ++k)
                    feedback += shaping[k] * ditherDepth * E[k];
                E.pop_back();
                const double shapedIn = v + feedback;
                // r scaled by 2^-31 lies between -1 and 1, which keeps the dither within one
                // amplitude.
                const double q = quantise(shapedIn + r[c] * 4.656612875245797e-10 * amplitude, mask);
                // The error is taken against the value before dither, so it includes the dither
                // noise. Newest goes first, to match shaping[0].
                E.insert(E.begin(), (q - shapedIn) * 1024.0);
                v = q;
            }
            out[c] = v;
        }
        // The gains move after use, so a new target first affects the following frame.
        inputGain += (inputTarget - inputGain + guard) * smoothing;
        outputGain += (outputTarget - outputGain + guard) * smoothing;
        guard = -guard;
    }

    double rate = 44100.0, smoothing = 1.0 / 256.0, guard = 7e-15;
    int rateFactor = 1;
    bool started = false;
    double inputTarget = 0.0, outputTarget = 1.0, inputGain = 0.0, outputGain = 1.0;
    double attack = 1.0, release = -1.0, slowOffset = 0.0, kneeHalfWidth = 1e-9,
           kneeScale = 0.9999999 * 65536.0;
    double enhanceAmount = 0.0, enhanceRise = 0.0, k1 = 0.0, k2 = 1.0, wet = 0.0, dry = 1.0;
    bool safeMode = false, autoGain = false, meterMode = false, autoComp = false, ditherOff = false;
    std::uint32_t mask = 0xFFFFFF00u, first = 0;
    std::int32_t second = 0;
    double amplitude = 1.1920930376163766e-07, shaping[5] = {}, ditherDepth = 1.0;
    int shapingType = 0;
    Ring lookAhead[2], enhanceDelay[2], overDelay[2];
    double dc[2] = {};
    std::vector<double> levels, reconstruction[2], errors[2];
    Envelope main, slow, enhanceEnvelope, compEnvelope;
};
