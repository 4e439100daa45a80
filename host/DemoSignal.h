// A music-like test signal for demonstrating the limiter: drums with sharp transients, a bass line, plucked
// chords panned across the stereo field and bell tones whose peaks fall between samples, mixed hot enough
// (sample peaks of +6 dBFS) to be limited hard. The same length gives the same samples on every machine.
#pragma once

#include <vector>

namespace merlow::render
{

constexpr int kDemoSampleRate = 48000;
constexpr double kDemoPeak = 2.0; // +6.02 dBFS

// Interleaved stereo frames at kDemoSampleRate.
std::vector<float> makeDemoSignal(double seconds);

} // namespace merlow::render
