#pragma once

#include "engine/CLimiterEngine.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Small helpers shared by the engine suites: the plug-in's default parameter mapping, block rendering and
// an independent 4x-oversampled true-peak meter.
namespace EngineTest
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kShortestMs = 0.0519051254; // the shortest attack and release

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// What the plug-in applies with its default program: Input Gain 0 dB, shortest attack and release, no knee,
// no enhance, Output Gain 0 dB, Auto Gain and Safe Mode on, dither off. Also for the tests' reference model,
// which has the same setters.
template <class TEngine> void applyDefaults(TEngine& engine, double sampleRate = 48000.0)
{
    engine.setSampleRate(sampleRate);
    engine.reset();
    engine.setInputGain(1.0);
    engine.setAttack(kShortestMs);
    engine.setRelease(kShortestMs, 2.0);
    engine.setSoftKnee(0.0);
    engine.setEnhance(0.0);
    engine.setOutputGain(1.0);
    engine.setAutoGain(true);
    engine.setSafeMode(true);
    engine.setMeterMode(false);
    engine.setAutoComp(false);
    engine.setDitherOff(true);
    engine.setWordLength(0);
    engine.setNoiseShaping(0);
    engine.setDitherDepth(1.0);
}

// A transparent setting: unity input gain, no limiting below full scale.
inline void applyTransparent(CLimiterEngine& engine, double sampleRate = 48000.0)
{
    applyDefaults(engine, sampleRate);
    engine.setInputGain(1.0);
    engine.setSafeMode(false);
    engine.setAutoGain(false);
    engine.reset();
}

inline Stereo render(CLimiterEngine& engine, const Stereo& in, int blockSize = 64, bool bypass = false)
{
    Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.right.size())};
    const int n = static_cast<int>(in.left.size());
    for (int start = 0; start < n; start += blockSize)
    {
        const int count = std::min(blockSize, n - start);
        engine.processBlockStereo(in.left.data() + start, in.right.data() + start, out.left.data() + start,
                                  out.right.data() + start, count, true, bypass);
    }
    return out;
}

inline std::vector<float> sine(int n, double cyclesPerSample, double amplitude, double phase = 0.0)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * cyclesPerSample * i + phase));
    return v;
}

// Sum of sines below 0.4 of the sample rate (19.2 kHz at 48 kHz) with reproducible random frequencies and
// phases, scaled so its sample peak is the given amplitude.
inline std::vector<float> bandLimited(int n, double peak, std::uint32_t start)
{
    std::mt19937 random(start);
    std::uniform_real_distribution<double> frequency(0.001, 0.4);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * kPi);
    std::vector<double> sum(n, 0.0);
    for (int s = 0; s < 24; ++s)
    {
        const double f = frequency(random);
        const double p = phase(random);
        const double a = 1.0 / (1.0 + s);
        for (int i = 0; i < n; ++i)
            sum[i] += a * std::sin(2.0 * kPi * f * i + p);
    }
    double largest = 0.0;
    for (double v : sum)
        largest = std::max(largest, std::fabs(v));
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(sum[i] * peak / largest);
    return out;
}

// True peak with 4x oversampling by a Kaiser-windowed sinc of 64 taps per side, independent of the engine's
// own estimator.
inline double truePeak(const std::vector<float>& x)
{
    constexpr int kHalf = 64;
    const double beta = 9.0;
    auto bessel0 = [](double v)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 40; ++k)
        {
            term *= (v / (2.0 * k)) * (v / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    double kernel[4][2 * kHalf];
    for (int phase = 0; phase < 4; ++phase)
        for (int t = 0; t < 2 * kHalf; ++t)
        {
            const double offset = (t - kHalf + 1) - phase * 0.25;
            const double r = offset / kHalf;
            const double window =
                std::fabs(r) >= 1.0 ? 0.0 : bessel0(beta * std::sqrt(1.0 - r * r)) / bessel0(beta);
            const double sinc = offset == 0.0 ? 1.0 : std::sin(kPi * offset) / (kPi * offset);
            kernel[phase][t] = sinc * window;
        }
    double peak = 0.0;
    const int n = static_cast<int>(x.size());
    for (int i = 0; i < n; ++i)
    {
        for (int phase = 0; phase < 4; ++phase)
        {
            double y = 0.0;
            for (int t = 0; t < 2 * kHalf; ++t)
            {
                const int j = i + t - kHalf + 1;
                if (j >= 0 && j < n)
                    y += kernel[phase][t] * x[j];
            }
            peak = std::max(peak, std::fabs(y));
        }
    }
    return peak;
}
} // namespace EngineTest
