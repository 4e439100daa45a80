#include "engine/CReconstructionEstimator.h"

#include "engine/ReconstructionFilterTable.h"

#include <cstdint>
#include <cstring>

static_assert(kReconstructionTaps == 4 * CReconstructionEstimator::kHistory);

namespace
{
// Four lanes, one frame each. On a machine without AVX the compiler splits each operation in two.
typedef double Lanes __attribute__((vector_size(32)));
typedef std::uint64_t Bits __attribute__((vector_size(32)));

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
// Each tap is stored four times, once per lane, so that it is one plain vector load.
struct FoldedTaps
{
    double even[2][kPairs + 1][kLanes];
    double odd[2][kPairs][kLanes];
};

constexpr FoldedTaps foldTaps()
{
    FoldedTaps t{};
    for (int pair = 0; pair < 2; ++pair)
        for (int k = 0; k <= kPairs; ++k)
        {
            const double a = kReconstructionFilter[4 * k + pair];
            const double mirrored = kReconstructionFilter[4 * (kLast - k) + pair];
            for (int lane = 0; lane < kLanes; ++lane)
            {
                t.even[pair][k][lane] = (a + mirrored) * 0.5;
                if (k < kPairs)
                    t.odd[pair][k][lane] = (a - mirrored) * 0.5;
            }
        }
    return t;
}

alignas(32) constexpr FoldedTaps kFolded = foldTaps();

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
template <bool Pinned> __attribute__((always_inline)) inline void load(Lanes& v, const double* from)
{
    std::memcpy(&v, from, sizeof v);
#if defined(__GNUC__) && !defined(__clang__)
    // GCC accepts the register constraint here; clang checks it before the AVX target applies, and schedules
    // the loads well enough without it.
    if constexpr (Pinned)
        __asm__("" : "+x"(v));
#endif
}

__attribute__((always_inline)) inline void magnitude(Lanes& v)
{
    Bits bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= ~(std::uint64_t{1} << 63);
    std::memcpy(&v, &bits, sizeof v);
}

// The sum and difference of the pair of samples k and 54 - k of four frames.
template <bool Pinned>
__attribute__((always_inline)) inline void pairOf(const double* newest, int k, Lanes& sum, Lanes& difference)
{
    Lanes nearer, farther;
    load<Pinned>(nearer, newest - k);
    load<Pinned>(farther, newest - (kLast - k));
    sum = nearer + farther;
    difference = nearer - farther;
}

// The folded sums of a group of four frames: s and d for both pairs of phases.
struct Sums
{
    Lanes s0, s1, d0, d1;
};

// The folded sums of G groups of four frames (lane i of group g is the frame whose newest sample is
// newest[g][i]); the groups share each load of the taps. Every sum is one chain: the centre's term, then
// k = 0 to 26. The mul and add stay separate (no contraction), so both compiled variants give identical
// results; every lane of every group goes through the same operations in the same order, so a frame's result
// does not depend on its lane or on how frames are grouped.
template <bool Pinned, int G>
__attribute__((always_inline)) inline void foldedSums(const double* const (&newest)[G], Sums (&out)[G])
{
    Lanes e0, e1, o0, o1, c0, c1;
    load<Pinned>(c0, kFolded.even[0][kCentre]);
    load<Pinned>(c1, kFolded.even[1][kCentre]);
    load<Pinned>(e0, kFolded.even[0][0]);
    load<Pinned>(e1, kFolded.even[1][0]);
    load<Pinned>(o0, kFolded.odd[0][0]);
    load<Pinned>(o1, kFolded.odd[1][0]);
    for (int g = 0; g < G; ++g)
    {
        Lanes centre, sum, difference;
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
        load<Pinned>(e0, kFolded.even[0][k]);
        load<Pinned>(e1, kFolded.even[1][k]);
        load<Pinned>(o0, kFolded.odd[0][k]);
        load<Pinned>(o1, kFolded.odd[1][k]);
        for (int g = 0; g < G; ++g)
        {
            Lanes sum, difference;
            pairOf<Pinned>(newest[g], k, sum, difference);
            out[g].s0 += e0 * sum;
            out[g].s1 += e1 * sum;
            out[g].d0 += o0 * difference;
            out[g].d1 += o1 * difference;
        }
    }
}

// The estimates of a group from its sums: max(|y_0|, |y_1|, |y_2|, |y_3|).
__attribute__((always_inline)) inline void largestOf(const Sums& group, Lanes& largest)
{
    Sums f = group;
    magnitude(f.s0);
    magnitude(f.d0);
    magnitude(f.s1);
    magnitude(f.d1);
    const Lanes outer = f.s0 + f.d0; // the larger of |y_0| and |y_3|
    const Lanes inner = f.s1 + f.d1; // the larger of |y_1| and |y_2|
    largest = outer > inner ? outer : inner;
}

// Estimates of the whole groups of four frames of G sequences of n frames: frame i of sequence g has its
// newest sample at newest[g][i] and its estimate goes to estimate[g][i]. Returns how many frames of each
// sequence were done.
template <bool Pinned, int G>
__attribute__((always_inline)) inline int filterGroups(const double* const (&newest)[G],
                                                       double* const (&estimate)[G], int n)
{
    int first = 0;
    for (; first + kLanes <= n; first += kLanes)
    {
        const double* groups[G];
        for (int g = 0; g < G; ++g)
            groups[g] = newest[g] + first;
        Sums f[G];
        foldedSums<Pinned>(groups, f);
        for (int g = 0; g < G; ++g)
        {
            Lanes largest;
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

// Estimates of G sequences of n frames: whole groups of four frames, then the rest as single frames.
template <bool Pinned, int G>
__attribute__((always_inline)) inline void filterBody(const double* const (&newest)[G],
                                                      double* const (&estimate)[G], int n)
{
    const int done = filterGroups<Pinned, G>(newest, estimate, n);
    const double* rest[G];
    double* restEstimates[G];
    for (int g = 0; g < G; ++g)
    {
        rest[g] = newest[g] + done;
        restEstimates[g] = estimate[g] + done;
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

// One sequence: groups of eight frames as two sequences side by side, then the rest.
template <bool Pinned>
__attribute__((always_inline)) inline void filterMonoBody(const double* newest, double* estimate, int n)
{
    const int half = (n / (2 * kLanes)) * kLanes;
    filterGroups<Pinned, 2>({newest, newest + half}, {estimate, estimate + half}, half);
    filterBody<Pinned, 1>({newest + 2 * half}, {estimate + 2 * half}, n - 2 * half);
}

// Compiled for AVX2 and for the baseline; kUseAvx2 picks one. Chosen once at load time by a plain static
// initializer rather than an ifunc: resolvers run before the sanitizer runtimes are initialised.
__attribute__((target("avx2"))) void filterMonoAvx2(const double* newest, double* estimate, int n)
{
    filterMonoBody<true>(newest, estimate, n);
}

void filterMonoBaseline(const double* newest, double* estimate, int n)
{
    filterMonoBody<false>(newest, estimate, n);
}

__attribute__((target("avx2"))) void filterStereoAvx2(const double* const (&newest)[2],
                                                      double* const (&estimate)[2], int n)
{
    filterBody<true, 2>(newest, estimate, n);
}

void filterStereoBaseline(const double* const (&newest)[2], double* const (&estimate)[2], int n)
{
    filterBody<false, 2>(newest, estimate, n);
}

bool cpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool kUseAvx2 = cpuHasAvx2();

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
        if (kUseAvx2)
            filterMonoAvx2(newest, estimate + done, count);
        else
            filterMonoBaseline(newest, estimate + done, count);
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
        if (kUseAvx2)
            filterStereoAvx2(newest, estimates, count);
        else
            filterStereoBaseline(newest, estimates, count);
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
