#pragma once

#include <cmath>

// Log units of the gain computer: a level x is log10(x) x 0.10381025297867275 (about log2(x) / 32), and a
// gain value G is the linear factor 2^(32 G). Both are computed through log2 and exp2, which are much faster
// than log10 and pow and agree with the plain formulas to within double rounding.
namespace LogUnits
{
// 0.10381025297867275 x log10(2), rounded once: log10(x) x 0.10381025297867275 = log2(x) x this.
inline constexpr double kLevelPerOctave = 0.03125000000404665;

inline double levelOf(double x)
{
    return std::log2(x) * kLevelPerOctave;
}

inline double gainOf(double g)
{
    return std::exp2(g * 32.0);
}
} // namespace LogUnits
