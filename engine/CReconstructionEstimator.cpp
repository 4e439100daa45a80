#include "engine/CReconstructionEstimator.h"

#include "engine/ReconstructionFilterTable.h"

#include <cstring>

static_assert(kReconstructionTaps == 4 * CReconstructionEstimator::kHistory);

namespace
{
// Four lanes, one per phase. On a machine without AVX the compiler splits each operation in two.
typedef double Lanes __attribute__((vector_size(32)));

// Vectors travel by reference: passing them by value would tie the calling convention to the AVX setting.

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

__attribute__((always_inline)) inline void multiplyAdd(Lanes& sum, const Lanes& taps, double x)
{
    sum += taps * x;
}

// With Pinned (AVX builds only, where the four lanes fit one register) the empty asm holds the taps in a
// register, so that the compiler cannot fold the load into each channel's multiply and load them once per
// channel after all.
template <bool Pinned> __attribute__((always_inline)) inline void loadTaps(Lanes& taps, int k)
{
    std::memcpy(&taps, kReconstructionFilter + 4 * k, sizeof taps);
#if defined(__GNUC__) && !defined(__clang__)
    // GCC accepts the register constraint here; clang checks it before the AVX target applies, and schedules
    // the loads well enough without it.
    if constexpr (Pinned)
        __asm__("" : "+x"(taps));
#endif
}

// Phase outputs of up to two channels: y[j] = sum over k of h[4k + j] x history[k]. The sum over k runs in
// four interleaved partial sums, which keeps the additions from forming one long dependency chain; the result
// differs from the plain left-to-right sum only by rounding. The mul and add stay separate (no contraction),
// so both compiled variants give identical results. The channels share each load of the taps: with one
// channel after the other the loads, not the arithmetic, would bound the loop.
template <int Channels, bool Pinned = false>
__attribute__((always_inline)) inline void filterPhasesBody(const double* const* windows, Lanes* out)
{
    constexpr int n = CReconstructionEstimator::kHistory;
    Lanes s0[Channels] = {}, s1[Channels] = {}, s2[Channels] = {}, s3[Channels] = {};
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        Lanes t0, t1, t2, t3;
        loadTaps<Pinned>(t0, k);
        loadTaps<Pinned>(t1, k + 1);
        loadTaps<Pinned>(t2, k + 2);
        loadTaps<Pinned>(t3, k + 3);
        for (int c = 0; c < Channels; ++c)
        {
            const double* x = windows[c];
            multiplyAdd(s0[c], t0, x[k]);
            multiplyAdd(s1[c], t1, x[k + 1]);
            multiplyAdd(s2[c], t2, x[k + 2]);
            multiplyAdd(s3[c], t3, x[k + 3]);
        }
    }
    for (; k < n; ++k)
    {
        Lanes t;
        loadTaps<Pinned>(t, k);
        for (int c = 0; c < Channels; ++c)
            multiplyAdd(s0[c], t, windows[c][k]);
    }
    for (int c = 0; c < Channels; ++c)
        out[c] = (s0[c] + s1[c]) + (s2[c] + s3[c]);
}

// Compiled for AVX2 and for the baseline; kUseAvx2 picks one. Chosen once at load time by a plain static
// initializer rather than an ifunc: resolvers run before the sanitizer runtimes are initialised.
__attribute__((target("avx2"))) void filterPhasesMonoAvx2(const double* const* windows, Lanes* out)
{
    filterPhasesBody<1, true>(windows, out);
}

__attribute__((target("avx2"))) void filterPhasesStereoAvx2(const double* const* windows, Lanes* out)
{
    filterPhasesBody<2, true>(windows, out);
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
    template <bool Pinned>
    __attribute__((always_inline)) static void
    stereo(CReconstructionEstimator& left, CReconstructionEstimator& right, const double* xL,
           const double* xR, double* estimateL, double* estimateR, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            left.push(xL[i]);
            right.push(xR[i]);
            const double* windows[2] = {left.window(), right.window()};
            Lanes y[2];
            filterPhasesBody<2, Pinned>(windows, y);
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
    ReconstructionRuns::stereo<true>(left, right, xL, xR, estimateL, estimateR, n);
}

void estimateRunStereoBaseline(CReconstructionEstimator& left, CReconstructionEstimator& right,
                               const double* xL, const double* xR, double* estimateL, double* estimateR,
                               int n)
{
    ReconstructionRuns::stereo<false>(left, right, xL, xR, estimateL, estimateR, n);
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
