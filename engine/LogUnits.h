#pragma once

#include <cmath>

// Log units of the gain computer: a level x is log10(x) x 0.10381025297867275, which is log2(x) / 32, and a
// gain value G is the linear factor 2^(32 G). Scaling by 32 is exact, so log2 and exp2 give the plain
// formulas to within double rounding at a fraction of the cost of log10 and pow.
namespace LogUnits
{
inline double levelOf(double x)
{
    return std::log2(x) * 0.03125;
}

inline double gainOf(double g)
{
    return std::exp2(g * 32.0);
}
} // namespace LogUnits
