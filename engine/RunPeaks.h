#pragma once

// Peaks over a run of samples, for the engine's meters. Audio thread; plain arithmetic, no state.

#include <cmath>

namespace RunPeaks
{
inline void raiseRun(double& field, double value)
{
    field = value > field ? value : field;
}

// The largest magnitude of a run, in four interleaved maxima: one chain of dependent comparisons would cost
// their whole latency per sample. The maximum does not depend on the order it is taken in.
inline double largestMagnitude(const double* x, int n)
{
    double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        raiseRun(m0, std::fabs(x[i]));
        raiseRun(m1, std::fabs(x[i + 1]));
        raiseRun(m2, std::fabs(x[i + 2]));
        raiseRun(m3, std::fabs(x[i + 3]));
    }
    for (; i < n; ++i)
        raiseRun(m0, std::fabs(x[i]));
    raiseRun(m0, m1);
    raiseRun(m2, m3);
    return m0 > m2 ? m0 : m2;
}
} // namespace RunPeaks
