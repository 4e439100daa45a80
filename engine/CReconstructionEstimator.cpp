#include "engine/CReconstructionEstimator.h"

#include "engine/CpuDispatch.h"
#include "engine/ReconstructionFilterTable.h"

#include <cstdint>
#include <cstring>

static_assert(kReconstructionTaps == 4 * CReconstructionEstimator::kHistory);

namespace
{
// Vectors of W lanes, one frame each: four (on a machine without AVX the compiler splits each operation in
// two), or eight for AVX-512.
template <int W> struct Vector;
template <> struct Vector<4>
{
    typedef double Lanes __attribute__((vector_size(32)));
    typedef std::uint64_t Bits __attribute__((vector_size(32)));
};
template <> struct Vector<8>
{
    typedef double Lanes __attribute__((vector_size(64)));
    typedef std::uint64_t Bits __attribute__((vector_size(64)));
};
using Lanes = Vector<4>::Lanes; // the side-by-side sums of single frames
using Bits = Vector<4>::Bits;

constexpr int kLanes = 4;
constexpr int kHistory = CReconstructionEstimator::kHistory;
constexpr int kLast = kHistory - 1; // 54
constexpr int kPairs = kLast / 2;   // 27: x[k] and x[54 - k] for k < 27, then the centre x[27] alone
constexpr int kCentre = kPairs;

// Folding. Phase j filters the history x (newest first) with a_j[k] = h[4k + j]. The prototype is
// symmetric, so a_3[k] = a_0[54 - k] and a_2[k] = a_1[54 - k]: phases 0 and 3 (and 1 and 2) use the same
// taps in opposite order. With the even part e[k] = (a[k] + a[54 - k]) / 2 and the odd part
// o[k] = (a[k] - a[54 - k]) / 2, and over the pairs k = 0 to 26,
//   S = e[27] x[27] + sum of e[k] (x[k] + x[54 - k]),   D = sum of o[k] (x[k] - x[54 - k]),
//   y_0 = S + D,   y_3 = S - D,
// and the same for phases 1 and 2: 110 multiplies for the four phases instead of 220, and the sum and the
// difference of each pair of samples serve both pairs of phases. max(|S + D|, |S - D|) is |S| + |D| bit for
// bit, so the estimate needs no phase output of its own.
//
// Each tap is stored once per lane, so that it is one plain vector load.
template <int W> struct FoldedTaps
{
    double even[2][kPairs + 1][W];
    double odd[2][kPairs][W];
};

template <int W> constexpr FoldedTaps<W> foldTaps()
{
    FoldedTaps<W> t{};
    for (int pair = 0; pair < 2; ++pair)
        for (int k = 0; k <= kPairs; ++k)
        {
            const double a = kReconstructionFilter[4 * k + pair];
            const double mirrored = kReconstructionFilter[4 * (kLast - k) + pair];
            for (int lane = 0; lane < W; ++lane)
            {
                t.even[pair][k][lane] = (a + mirrored) * 0.5;
                if (k < kPairs)
                    t.odd[pair][k][lane] = (a - mirrored) * 0.5;
            }
        }
    return t;
}

template <int W> struct Folded
{
    alignas(64) static constexpr FoldedTaps<W> taps = foldTaps<W>();
};
constexpr const FoldedTaps<4>& kFolded = Folded<4>::taps;

// The same taps for one frame at a time, with the four sums side by side in the lanes: s of phases 0 and 3,
// s of phases 1 and 2, then their d.
struct SideBySideTaps
{
    double centre[kLanes];
    double pair[kPairs][kLanes];
};

constexpr SideBySideTaps sideBySide()
{
    SideBySideTaps t{};
    t.centre[0] = kFolded.even[0][kCentre][0];
    t.centre[1] = kFolded.even[1][kCentre][0];
    for (int k = 0; k < kPairs; ++k)
    {
        t.pair[k][0] = kFolded.even[0][k][0];
        t.pair[k][1] = kFolded.even[1][k][0];
        t.pair[k][2] = kFolded.odd[0][k][0];
        t.pair[k][3] = kFolded.odd[1][k][0];
    }
    return t;
}

alignas(32) constexpr SideBySideTaps kSideBySide = sideBySide();

// Vectors travel by reference or inside always-inline bodies: passing them by value would tie the calling
// convention to the AVX setting.

// With Pinned (AVX builds only, where the four lanes fit one register) the empty asm holds a loaded vector in
// a register, so that the compiler cannot fold the load into each of its uses and load it again for every
// one: the loads, not the arithmetic, would then bound the loop.
template <bool Pinned, class V> __attribute__((always_inline)) inline void load(V& v, const double* from)
{
    std::memcpy(&v, from, sizeof v);
#if defined(__GNUC__) && !defined(__clang__)
    // GCC accepts the register constraint here; clang checks it before the AVX target applies, and schedules
    // the loads well enough without it. "v" admits all 32 registers of AVX-512.
    if constexpr (Pinned)
    {
        if constexpr (sizeof v == 64)
            __asm__("" : "+v"(v));
        else
            __asm__("" : "+x"(v));
    }
#endif
}

template <class V> __attribute__((always_inline)) inline void magnitude(V& v)
{
    typedef std::uint64_t B __attribute__((vector_size(sizeof(V))));
    B bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= ~(std::uint64_t{1} << 63);
    std::memcpy(&v, &bits, sizeof v);
}

// The sum and difference of the pair of samples k and 54 - k of W frames.
template <bool Pinned, class V>
__attribute__((always_inline)) inline void pairOf(const double* newest, int k, V& sum, V& difference)
{
    V nearer, farther;
    load<Pinned>(nearer, newest - k);
    load<Pinned>(farther, newest - (kLast - k));
    sum = nearer + farther;
    difference = nearer - farther;
}

// The folded sums of a group of W frames: s and d for both pairs of phases.
template <int W> struct Sums
{
    typename Vector<W>::Lanes s0, s1, d0, d1;
};

// The folded sums of G groups of W frames (lane i of group g is the frame whose newest sample is
// newest[g][i]); the groups share each load of the taps. Every sum is one chain: the centre's term, then
// k = 0 to 26. The mul and add stay separate (no contraction), so every compiled variant gives identical
// results; every lane of every group goes through the same operations in the same order, so a frame's result
// does not depend on its lane, on the width of the vectors or on how frames are grouped.
template <int W, bool Pinned, int G>
__attribute__((always_inline)) inline void foldedSums(const double* const (&newest)[G], Sums<W> (&out)[G])
{
    using V = typename Vector<W>::Lanes;
    const FoldedTaps<W>& taps = Folded<W>::taps;
    V e0, e1, o0, o1, c0, c1;
    load<Pinned>(c0, taps.even[0][kCentre]);
    load<Pinned>(c1, taps.even[1][kCentre]);
    load<Pinned>(e0, taps.even[0][0]);
    load<Pinned>(e1, taps.even[1][0]);
    load<Pinned>(o0, taps.odd[0][0]);
    load<Pinned>(o1, taps.odd[1][0]);
    for (int g = 0; g < G; ++g)
    {
        V centre, sum, difference;
        load<Pinned>(centre, newest[g] - kCentre);
        pairOf<Pinned>(newest[g], 0, sum, difference);
        out[g].s0 = c0 * centre;
        out[g].s1 = c1 * centre;
        out[g].s0 += e0 * sum;
        out[g].s1 += e1 * sum;
        out[g].d0 = o0 * difference;
        out[g].d1 = o1 * difference;
    }
    for (int k = 1; k < kPairs; ++k)
    {
        load<Pinned>(e0, taps.even[0][k]);
        load<Pinned>(e1, taps.even[1][k]);
        load<Pinned>(o0, taps.odd[0][k]);
        load<Pinned>(o1, taps.odd[1][k]);
        for (int g = 0; g < G; ++g)
        {
            V sum, difference;
            pairOf<Pinned>(newest[g], k, sum, difference);
            out[g].s0 += e0 * sum;
            out[g].s1 += e1 * sum;
            out[g].d0 += o0 * difference;
            out[g].d1 += o1 * difference;
        }
    }
}

// The estimates of a group from its sums: max(|y_0|, |y_1|, |y_2|, |y_3|).
template <int W>
__attribute__((always_inline)) inline void largestOf(const Sums<W>& group, typename Vector<W>::Lanes& largest)
{
    Sums<W> f = group;
    magnitude(f.s0);
    magnitude(f.d0);
    magnitude(f.s1);
    magnitude(f.d1);
    const typename Vector<W>::Lanes outer = f.s0 + f.d0; // the larger of |y_0| and |y_3|
    const typename Vector<W>::Lanes inner = f.s1 + f.d1; // the larger of |y_1| and |y_2|
    largest = outer > inner ? outer : inner;
}

// Estimates of the whole groups of W frames of G sequences of n frames: frame i of sequence g has its newest
// sample at newest[g][i] and its estimate goes to estimate[g][i]. Returns how many frames of each sequence
// were done.
template <int W, bool Pinned, int G>
__attribute__((always_inline)) inline int filterGroups(const double* const (&newest)[G],
                                                       double* const (&estimate)[G], int n)
{
    int first = 0;
    for (; first + W <= n; first += W)
    {
        const double* groups[G];
        for (int g = 0; g < G; ++g)
            groups[g] = newest[g] + first;
        Sums<W> f[G];
        foldedSums<W, Pinned>(groups, f);
        for (int g = 0; g < G; ++g)
        {
            typename Vector<W>::Lanes largest;
            largestOf(f[g], largest);
            std::memcpy(estimate[g] + first, &largest, sizeof largest);
        }
    }
    return first;
}

// The four sums of single frames side by side (s0, s1, d0, d1), for the frames left over after the groups;
// frame f has its newest sample at newest[f]. Each lane goes through the operations of its sum in a group,
// in the same order, so that the results are the same bits: x[k] + (-x[54 - k]) is x[k] - x[54 - k]
// exactly, and the sign of a zero cannot reach the estimate through the magnitudes.
template <bool Pinned, int F>
__attribute__((always_inline)) inline void frameSums(const double* const (&newest)[F], Lanes (&sums)[F])
{
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    const Bits differenceLanes = {0, 0, kSign, kSign};
    Lanes t;
    load<Pinned>(t, kSideBySide.centre);
    for (int f = 0; f < F; ++f)
        sums[f] = t * newest[f][-kCentre];
    for (int k = 0; k < kPairs; ++k)
    {
        load<Pinned>(t, kSideBySide.pair[k]);
        for (int f = 0; f < F; ++f)
        {
            const double x = newest[f][-k], mirrored = newest[f][-(kLast - k)];
            const Lanes nearer = {x, x, x, x};
            Lanes farther = {mirrored, mirrored, mirrored, mirrored};
            Bits bits;
            std::memcpy(&bits, &farther, sizeof bits);
            bits ^= differenceLanes;
            std::memcpy(&farther, &bits, sizeof farther);
            sums[f] += t * (nearer + farther);
        }
    }
}

__attribute__((always_inline)) inline double frameEstimate(const Lanes& frame)
{
    Lanes sums = frame;
    magnitude(sums);
    const double outer = sums[0] + sums[2];
    const double inner = sums[1] + sums[3];
    return outer > inner ? outer : inner;
}

// The last F frames (fewer than a group) of G sequences, all side by side: their chains of additions
// overlap.
template <bool Pinned, int G, int F>
__attribute__((always_inline)) inline void filterFrames(const double* const (&newest)[G],
                                                        double* const (&estimate)[G])
{
    const double* frames[G * F];
    for (int g = 0; g < G; ++g)
        for (int f = 0; f < F; ++f)
            frames[g * F + f] = newest[g] + f;
    Lanes sums[G * F];
    frameSums<Pinned>(frames, sums);
    for (int g = 0; g < G; ++g)
        for (int f = 0; f < F; ++f)
            estimate[g][f] = frameEstimate(sums[g * F + f]);
}

// Estimates of G sequences of n frames: whole groups of W frames, a group of four if at least four are left
// (W = 8), then the rest as single frames.
template <int W, bool Pinned, int G>
__attribute__((always_inline)) inline void filterBody(const double* const (&newest)[G],
                                                      double* const (&estimate)[G], int n)
{
    int done = filterGroups<W, Pinned, G>(newest, estimate, n);
    const double* rest[G];
    double* restEstimates[G];
    for (int g = 0; g < G; ++g)
    {
        rest[g] = newest[g] + done;
        restEstimates[g] = estimate[g] + done;
    }
    if constexpr (W > kLanes)
    {
        if (n - done >= kLanes)
        {
            filterGroups<kLanes, Pinned, G>(rest, restEstimates, kLanes);
            done += kLanes;
            for (int g = 0; g < G; ++g)
            {
                rest[g] += kLanes;
                restEstimates[g] += kLanes;
            }
        }
    }
    switch (n - done)
    {
    case 1:
        filterFrames<Pinned, G, 1>(rest, restEstimates);
        break;
    case 2:
        filterFrames<Pinned, G, 2>(rest, restEstimates);
        break;
    case 3:
        filterFrames<Pinned, G, 3>(rest, restEstimates);
        break;
    default:
        break;
    }
}

// One sequence: groups of 2 W frames as two sequences side by side, then the rest.
template <int W, bool Pinned>
__attribute__((always_inline)) inline void filterMonoBody(const double* newest, double* estimate, int n)
{
    const int half = (n / (2 * W)) * W;
    filterGroups<W, Pinned, 2>({newest, newest + half}, {estimate, estimate + half}, half);
    filterBody<W, Pinned, 1>({newest + 2 * half}, {estimate + 2 * half}, n - 2 * half);
}

// Compiled for AVX-512, AVX2 and the baseline; CpuDispatch picks one.
__attribute__((target("avx512f"))) void filterMonoAvx512(const double* newest, double* estimate, int n)
{
    filterMonoBody<8, true>(newest, estimate, n);
}

__attribute__((target("avx2"))) void filterMonoAvx2(const double* newest, double* estimate, int n)
{
    filterMonoBody<4, true>(newest, estimate, n);
}

void filterMonoBaseline(const double* newest, double* estimate, int n)
{
    filterMonoBody<4, false>(newest, estimate, n);
}

__attribute__((target("avx512f"))) void filterStereoAvx512(const double* const (&newest)[2],
                                                          double* const (&estimate)[2], int n)
{
    filterBody<8, true, 2>(newest, estimate, n);
}

__attribute__((target("avx2"))) void filterStereoAvx2(const double* const (&newest)[2],
                                                      double* const (&estimate)[2], int n)
{
    filterBody<4, true, 2>(newest, estimate, n);
}

void filterStereoBaseline(const double* const (&newest)[2], double* const (&estimate)[2], int n)
{
    filterBody<4, false, 2>(newest, estimate, n);
}

void filterMono(const double* newest, double* estimate, int n)
{
    switch (CpuDispatch::level())
    {
    case CpuDispatch::ELevel::avx512:
        return filterMonoAvx512(newest, estimate, n);
    case CpuDispatch::ELevel::avx2:
        return filterMonoAvx2(newest, estimate, n);
    default:
        return filterMonoBaseline(newest, estimate, n);
    }
}

void filterStereo(const double* const (&newest)[2], double* const (&estimate)[2], int n)
{
    switch (CpuDispatch::level())
    {
    case CpuDispatch::ELevel::avx512:
        return filterStereoAvx512(newest, estimate, n);
    case CpuDispatch::ELevel::avx2:
        return filterStereoAvx2(newest, estimate, n);
    default:
        return filterStereoBaseline(newest, estimate, n);
    }
}

inline double clamped(double x)
{
    if (x > 1.0)
        return 1.0;
    if (x < -1.0)
        return -1.0;
    return x;
}
} // namespace

void CReconstructionEstimator::reset()
{
    std::memset(line, 0, sizeof line);
    end = kHistory;
}

const double* CReconstructionEstimator::append(const double* x, int n)
{
    static_assert(kRoom >= kPiece);
    if (end + n > kHistory + kRoom)
    {
        std::memmove(line, line + end - kHistory, kHistory * sizeof(double));
        end = kHistory;
    }
    double* to = line + end;
    for (int i = 0; i < n; ++i)
        to[i] = clamped(x[i]);
    end += n;
    return to;
}

void CReconstructionEstimator::estimateRun(const double* x, double* estimate, int n)
{
    for (int done = 0; done < n; done += kPiece)
    {
        const int count = n - done < kPiece ? n - done : kPiece;
        const double* newest = append(x + done, count);
        filterMono(newest, estimate + done, count);
    }
}

double CReconstructionEstimator::estimate(double x)
{
    double result;
    estimateRun(&x, &result, 1);
    return result;
}

void CReconstructionEstimator::estimateStereo(CReconstructionEstimator& left, CReconstructionEstimator& right,
                                              double xL, double xR, double& estimateL, double& estimateR)
{
    estimateRunStereo(left, right, &xL, &xR, &estimateL, &estimateR, 1);
}

void CReconstructionEstimator::estimateRunStereo(CReconstructionEstimator& left,
                                                 CReconstructionEstimator& right, const double* xL,
                                                 const double* xR, double* estimateL, double* estimateR,
                                                 int n)
{
    for (int done = 0; done < n; done += kPiece)
    {
        const int count = n - done < kPiece ? n - done : kPiece;
        const double* const newest[2] = {left.append(xL + done, count), right.append(xR + done, count)};
        double* const estimates[2] = {estimateL + done, estimateR + done};
        filterStereo(newest, estimates, count);
    }
}

void CReconstructionEstimator::phaseOutputs(double y[4]) const
{
    const double* const newest[1] = {line + end - 1};
    Lanes sums[1];
    frameSums<false>(newest, sums);
    y[0] = sums[0][0] + sums[0][2];
    y[1] = sums[0][1] + sums[0][3];
    y[2] = sums[0][1] - sums[0][3];
    y[3] = sums[0][0] - sums[0][2];
}
