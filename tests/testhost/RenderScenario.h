// One rendering that the Linux and the Windows builds of the plug-in must agree on: a fixed stereo signal
// (tones, a swept tone and noise bursts with transients, driven well over full scale) through settings that
// reach every stage of the engine, in host blocks of an uneven size, and the editor showing those settings
// before the rendering. merlow_reference_render writes the Linux build's output and editor picture; the
// Windows suite makes the same under Wine and compares.
#pragma once

#include "CTestHost.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace render_scenario
{

constexpr float kSampleRate = 48000.0f;
constexpr int kBlockSize = 441;
constexpr size_t kLength = 96000; // two seconds

// Settings as normalised host values (index, value): Input Gain +9 dB area, faster release, soft knee,
// some enhance, Output Gain below 0 dB, Auto Gain, Meter Mode and Auto Comp on, and noise-shaped dither to
// 16 bits (its random streams and error feedback are part of the comparison).
inline const std::vector<std::pair<VstInt32, float>>& settings()
{
    static const std::vector<std::pair<VstInt32, float>> values = {
        {0, 0.5f}, {1, 0.3f}, {2, 0.4f}, {3, 0.6f},  {4, 0.35f}, {5, 0.8f},
        {6, 1.0f}, {8, 1.0f}, {9, 1.0f}, {11, 1.0f}, {12, 0.5f}, {13, 0.5f}};
    return values;
}

inline std::vector<std::vector<float>> input()
{
    std::vector<std::vector<float>> signal(2, std::vector<float>(kLength));
    uint32_t state = 0x2545F491u; // a fixed linear congruential sequence: the same on every platform
    auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    };
    constexpr double kPi = 3.14159265358979323846;
    for (size_t i = 0; i < kLength; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        const double burst = (i % 12000) < 600 ? 1.6 * noise() : 0.0; // a transient every quarter second
        const double sweep = std::sin(2.0 * kPi * (200.0 + 4000.0 * t) * t);
        signal[0][i] = static_cast<float>(0.7 * std::sin(2.0 * kPi * 110.0 * t) + 0.5 * sweep + burst);
        signal[1][i] = static_cast<float>(0.6 * std::sin(2.0 * kPi * 12000.0 * t + 0.785) + 0.4 * sweep +
                                          0.1 * noise() + burst);
    }
    return signal;
}

// Starts the plug-in and applies the settings.
inline void prepare(CTestHost& host)
{
    host.start(kSampleRate, kBlockSize);
    for (const auto& [index, value] : settings())
        host.setParameter(index, value);
}

// Renders the input through a prepared plug-in; the output per channel.
inline std::vector<std::vector<float>> render(CTestHost& host)
{
    return host.render(input(), kBlockSize);
}

} // namespace render_scenario
