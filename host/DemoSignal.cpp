#include "host/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace merlow::render
{

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kBeat = 0.5; // 120 beats per minute
constexpr double kBar = 4 * kBeat;

// Small fixed-sequence noise source (xorshift32), so the noise is the same on every run.
class CNoise
{
  public:
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

  private:
    uint32_t state = 0x9E3779B9u;
};

struct Stereo
{
    double left = 0.0, right = 0.0;
    void add(double value, double pan) // pan -1 left .. +1 right, constant power
    {
        const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
        left += value * std::cos(angle);
        right += value * std::sin(angle);
    }
};

double kick(double t)
{
    // Pitch falls from 150 to 45 Hz; the phase is the integral of that sweep.
    const double phase = kTwoPi * (45.0 * t + (150.0 - 45.0) * 0.03 * (1.0 - std::exp(-t / 0.03)));
    return std::sin(phase) * std::exp(-t / 0.22) + 0.6 * std::exp(-t / 0.002);
}

double snare(double t, double noise)
{
    return (0.8 * noise + 0.5 * std::sin(kTwoPi * 185.0 * t)) * std::exp(-t / 0.09);
}

double pluck(double t, double frequency)
{
    double sum = 0.0;
    for (int harmonic = 1; harmonic <= 8; ++harmonic)
        sum += std::sin(kTwoPi * frequency * harmonic * t) / harmonic * std::exp(-t * (2.0 + 1.5 * harmonic));
    return sum * std::min(1.0, t / 0.002);
}

double bass(double t, double frequency)
{
    double sum = 0.0;
    for (int harmonic = 1; harmonic <= 5; ++harmonic)
        sum += std::sin(kTwoPi * frequency * harmonic * t) / (harmonic * harmonic);
    return sum * std::exp(-t / 0.35) * std::min(1.0, t / 0.004);
}

// A quarter of the sample rate started at 45 degrees: every sample lands at 0.707 of the tone's true peak.
double bell(double t)
{
    return std::sin(kTwoPi * (kDemoSampleRate / 4.0) * t + std::numbers::pi / 4.0) * std::exp(-t / 0.15);
}

} // namespace

std::vector<float> makeDemoSignal(double seconds)
{
    const size_t frames = static_cast<size_t>(std::max(0.0, seconds) * kDemoSampleRate);
    const double roots[4] = {55.0, 43.65, 65.41, 49.0}; // A, F, C, G
    const double chord[3] = {2.0, 2.5198, 2.9966};      // root, major third, fifth, an octave up and more
    std::vector<double> mix(frames * 2);
    CNoise noise;
    double hatState = 0.0;

    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kDemoSampleRate;
        const double inBar = std::fmod(t, kBar);
        const double inBeat = std::fmod(t, kBeat);
        const double inEighth = std::fmod(t, kBeat / 2);
        const int beat = static_cast<int>(inBar / kBeat);
        const int bar = static_cast<int>(t / kBar);
        const double root = roots[bar % 4];
        const double white = noise.next();
        Stereo out;

        if (beat == 0 || beat == 2)
            out.add(0.9 * kick(inBeat), 0.0);
        else
            out.add(0.45 * snare(inBeat, white), 0.1);

        const double hiss = white - hatState; // first difference: a crude high-pass for the hi-hat
        hatState = white;
        out.add(0.12 * hiss * std::exp(-inEighth / 0.03), 0.45);

        const int eighth = static_cast<int>(inBar / (kBeat / 2));
        out.add(0.55 * bass(inEighth, root * (eighth % 4 == 3 ? 1.5 : 1.0)), 0.0);

        const int note = eighth % 3;
        out.add(0.25 * pluck(inEighth, 2.0 * root * chord[note]), note == 1 ? -0.6 : 0.6);

        if (bar % 2 == 1 && beat == 3)
            out.add(0.35 * bell(inBeat), -0.2);

        mix[2 * i] = out.left;
        mix[2 * i + 1] = out.right;
    }

    double peak = 0.0;
    for (const double sample : mix)
        peak = std::max(peak, std::fabs(sample));
    const double scale = peak > 0.0 ? kDemoPeak / peak : 0.0;
    std::vector<float> result(mix.size());
    std::transform(mix.begin(), mix.end(), result.begin(),
                   [scale](double sample) { return static_cast<float>(sample * scale); });
    return result;
}

} // namespace merlow::render
