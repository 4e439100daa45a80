#include "engine/CReconstructionEstimator.h"

#include "engine/ReconstructionFilterTable.h"

#include <cstring>

static_assert(kReconstructionTaps == 4 * CReconstructionEstimator::kHistory);

namespace
{
// Four lanes, one per phase. On a machine without AVX the compiler splits each operation in two.
typedef double Lanes __attribute__((vector_size(32)));

// Vectors travel by reference: passing them by value would tie the calling convention to the AVX setting.
__attribute__((always_inline)) inline void multiplyAdd(Lanes& sum, int k, double x)
{
    Lanes taps;
    std::memcpy(&taps, kReconstructionFilter + 4 * k, sizeof taps);
    sum += taps * x;
}

inline double largestMagnitude(const Lanes& y)
{
    double best = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        const double m = y[j] < 0.0 ? -y[j] : y[j];
        best = m > best ? m : best;
    }
    return best;
}

// Phase outputs of up to two channels: y[j] = sum over k of h[4k + j] x history[k]. The sum over k runs in
// four interleaved partial sums, which keeps the additions from forming one long dependency chain; the result
// differs from the plain left-to-right sum only by rounding. The mul and add stay separate (no contraction),
// so both compiled variants give identical results.
template <int Channels>
__attribute__((always_inline)) inline void filterPhasesBody(const double* const* windows, Lanes* out)
{
    constexpr int n = CReconstructionEstimator::kHistory;
    for (int c = 0; c < Channels; ++c)
    {
        const double* x = windows[c];
        Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            multiplyAdd(s0, k, x[k]);
            multiplyAdd(s1, k + 1, x[k + 1]);
            multiplyAdd(s2, k + 2, x[k + 2]);
            multiplyAdd(s3, k + 3, x[k + 3]);
        }
        for (; k < n; ++k)
            multiplyAdd(s0, k, x[k]);
        out[c] = (s0 + s1) + (s2 + s3);
    }
}

// Compiled for AVX2 and for the baseline; kUseAvx2 picks one. Chosen once at load time by a plain static
// initializer rather than an ifunc: resolvers run before the sanitizer runtimes are initialised.
__attribute__((target("avx2"))) void filterPhasesMonoAvx2(const double* const* windows, Lanes* out)
{
    filterPhasesBody<1>(windows, out);
}

__attribute__((target("avx2"))) void filterPhasesStereoAvx2(const double* const* windows, Lanes* out)
{
    filterPhasesBody<2>(windows, out);
}

void filterPhasesMonoBaseline(const double* const* windows, Lanes* out)
{
    filterPhasesBody<1>(windows, out);
}

void filterPhasesStereoBaseline(const double* const* windows, Lanes* out)
{
    filterPhasesBody<2>(windows, out);
}

} // namespace

// The run loop, compiled into each variant below so that the filter inlines into it.
struct ReconstructionRuns
{
    __attribute__((always_inline)) static void stereo(CReconstructionEstimator& left,
                                                      CReconstructionEstimator& right, const double* xL,
                                                      const double* xR, double* estimateL, double* estimateR,
                                                      int n)
    {
        for (int i = 0; i < n; ++i)
        {
            left.push(xL[i]);
            right.push(xR[i]);
            const double* windows[2] = {left.window(), right.window()};
            Lanes y[2];
            filterPhasesBody<2>(windows, y);
            estimateL[i] = largestMagnitude(y[0]);
            estimateR[i] = largestMagnitude(y[1]);
        }
    }
};

namespace
{
__attribute__((target("avx2"))) void estimateRunStereoAvx2(CReconstructionEstimator& left,
                                                           CReconstructionEstimator& right, const double* xL,
                                                           const double* xR, double* estimateL,
                                                           double* estimateR, int n)
{
    ReconstructionRuns::stereo(left, right, xL, xR, estimateL, estimateR, n);
}

void estimateRunStereoBaseline(CReconstructionEstimator& left, CReconstructionEstimator& right,
                               const double* xL, const double* xR, double* estimateL, double* estimateR,
                               int n)
{
    ReconstructionRuns::stereo(left, right, xL, xR, estimateL, estimateR, n);
}

bool cpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool kUseAvx2 = cpuHasAvx2();

inline void filterPhasesMono(const double* const* windows, Lanes* out)
{
    if (kUseAvx2)
        filterPhasesMonoAvx2(windows, out);
    else
        filterPhasesMonoBaseline(windows, out);
}

inline void filterPhasesStereo(const double* const* windows, Lanes* out)
{
    if (kUseAvx2)
        filterPhasesStereoAvx2(windows, out);
    else
        filterPhasesStereoBaseline(windows, out);
}
} // namespace

void CReconstructionEstimator::reset()
{
    std::memset(ring, 0, sizeof ring);
    position = 0;
}

void CReconstructionEstimator::push(double x)
{
    if (x > 1.0)
        x = 1.0;
    if (x < -1.0)
        x = -1.0;
    position = position == 0 ? kHistory - 1 : position - 1;
    ring[position] = x;
    ring[position + kHistory] = x;
}

double CReconstructionEstimator::estimate(double x)
{
    push(x);
    const double* windows[1] = {window()};
    Lanes y[1];
    filterPhasesMono(windows, y);
    return largestMagnitude(y[0]);
}

void CReconstructionEstimator::estimateStereo(CReconstructionEstimator& left, CReconstructionEstimator& right,
                                              double xL, double xR, double& estimateL, double& estimateR)
{
    left.push(xL);
    right.push(xR);
    const double* windows[2] = {left.window(), right.window()};
    Lanes y[2];
    filterPhasesStereo(windows, y);
    estimateL = largestMagnitude(y[0]);
    estimateR = largestMagnitude(y[1]);
}

void CReconstructionEstimator::estimateRunStereo(CReconstructionEstimator& left,
                                                 CReconstructionEstimator& right, const double* xL,
                                                 const double* xR, double* estimateL, double* estimateR,
                                                 int n)
{
    if (kUseAvx2)
        estimateRunStereoAvx2(left, right, xL, xR, estimateL, estimateR, n);
    else
        estimateRunStereoBaseline(left, right, xL, xR, estimateL, estimateR, n);
}

void CReconstructionEstimator::phaseOutputs(double y[4]) const
{
    const double* windows[1] = {window()};
    Lanes lanes[1];
    filterPhasesMono(windows, lanes);
    for (int j = 0; j < 4; ++j)
        y[j] = lanes[0][j];
}
