#include "engine/LogUnitRuns.h"

#include "engine/CpuDispatch.h"
#include "engine/LogUnits.h"

#include <cstdint>
#include <cstring>

namespace
{
// W lanes: four (on a machine without AVX the compiler splits each operation in two), or eight for AVX-512.
template <int W> struct Vectors
{
    typedef double Doubles __attribute__((vector_size(8 * W)));
    typedef std::int64_t Int64s __attribute__((vector_size(8 * W)));
    typedef std::uint64_t Bits __attribute__((vector_size(8 * W)));
    typedef std::int32_t Int32s __attribute__((vector_size(4 * W)));
};

// Table lookups by permutation of registers (GCC's variable shuffles); lane by lane elsewhere.
#if defined(__clang__)
constexpr bool kPermutedLookups = false;
#define MERLOW_SHUFFLE(a, b, index) ((void)(b), (void)(index), (a))
#else
constexpr bool kPermutedLookups = true;
#define MERLOW_SHUFFLE(a, b, index) __builtin_shuffle(a, b, index)
#endif

// The bits of one vector as another type.
template <class TTo, class TFrom>
__attribute__((always_inline)) inline void reinterpret(const TFrom& v, TTo& to)
{
    static_assert(sizeof(TTo) == sizeof(TFrom));
    std::memcpy(&to, &v, sizeof to);
}

// Vectors travel by reference or inside always-inline bodies: passing them by value would tie the calling
// convention to the AVX setting.

// LogUnits::log2 for normal x > 0, lane by lane (the callers floor their inputs at 1e-8, so the subnormal
// rescaling of the scalar function never applies). The exponent e is formed in double arithmetic from the
// exponent field (exact for these small integers), which is the value the scalar function converts.
template <int W>
__attribute__((always_inline)) inline void log2Lanes(const typename Vectors<W>::Doubles& x,
                                                     typename Vectors<W>::Doubles& y)
{
    using Doubles = typename Vectors<W>::Doubles;
    using Bits = typename Vectors<W>::Bits;
    using Int32s = typename Vectors<W>::Int32s;
    constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
    constexpr std::uint64_t kSqrt2Mantissa = 0x6A09E667F3BCDull;
    Bits bits;
    reinterpret(x, bits);
    const Bits mantissa = bits & kMantissa;
    const Bits halve = (mantissa > kSqrt2Mantissa) ? Bits{} + 1 : Bits{}; // 0 or 1
    // 2^52 + exponent field, minus 2^52: the field as a double.
    const Bits fieldBits = (bits >> 52) | 0x4330000000000000ull;
    Doubles field, halveValue;
    reinterpret(fieldBits, field);
    field -= 0x1p52;
    reinterpret(halve | 0x4330000000000000ull, halveValue);
    halveValue -= 0x1p52;
    const Doubles e = (field - 1023.0) + halveValue;
    const Bits mBits = mantissa | ((Bits{} + 1023 - halve) << 52);
    Doubles m;
    reinterpret(mBits, m);
    const Int32s j = __builtin_convertvector((m - 1.0) * 16.0 + 5.5, Int32s) - 5;
    const Doubles c = 1.0 + __builtin_convertvector(j, Doubles) * 0.0625;
    const Doubles s = (m - c) / (m + c);
    const Doubles z = s * s;
    const Doubles p = 0.9617966939259756 +
                      z * (0.5770780163555853 +
                           z * (0.4121985831111324 + z * (0.3205988979753252 + z * 0.2623081892525388)));
    const Doubles fraction = s * 2.8853900817779268 + s * (z * p);
    Doubles table;
    if constexpr (W == 8 && kPermutedLookups)
    {
        // The 13 entries in two registers, looked up by one permutation instead of eight loads.
        using Int64s = typename Vectors<W>::Int64s;
        const auto& t = LogUnits::Detail::kLog2Table;
        const Doubles low = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
        const Doubles high = {t[8], t[9], t[10], t[11], t[12], 0.0, 0.0, 0.0};
        table = MERLOW_SHUFFLE(low, high, __builtin_convertvector(j + 5, Int64s));
    }
    else
        for (int i = 0; i < W; ++i)
            table[i] = LogUnits::Detail::kLog2Table[j[i] + 5];
    y = e + (table + fraction);
}

// LogUnits::exp2 lane by lane. Lanes at or below -1022 (or NaN) are computed from a harmless stand-in and
// replaced by 0 at the end; k fits 32 bits because x is clamped to 1023.
template <int W>
__attribute__((always_inline)) inline void exp2Lanes(const typename Vectors<W>::Doubles& x,
                                                     typename Vectors<W>::Doubles& y)
{
    using Doubles = typename Vectors<W>::Doubles;
    using Int64s = typename Vectors<W>::Int64s;
    using Int32s = typename Vectors<W>::Int32s;
    const Int64s inRange = x > -1022.0;
    Doubles clamped = x > 1023.0 ? Doubles{} + 1023.0 : x;
    clamped = inRange ? clamped : Doubles{};
    constexpr double kShift = 0x1.8p52 / 32.0;
    const Doubles shifted = clamped + kShift;
    const Doubles kd = shifted - kShift;
    const Int32s k = __builtin_convertvector(kd * 32.0, Int32s);
    const Doubles r = clamped - kd;
    const Doubles poly =
        r * (0.6931471805599453 +
             r * (0.24022650695910072 +
                  r * (0.05550410866482158 +
                       r * (0.009618129107628477 +
                            r * (0.0013333558146428443 +
                                 r * (0.0001540353039338161 + r * 1.5252733804059841e-05))))));
    Doubles t;
    if constexpr (W == 8 && kPermutedLookups)
    {
        // The 32 entries in four registers: two permutations, and bit 4 of the index picks between them.
        const auto& e = LogUnits::Detail::kExp2Table;
        const Doubles t0 = {e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]};
        const Doubles t1 = {e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]};
        const Doubles t2 = {e[16], e[17], e[18], e[19], e[20], e[21], e[22], e[23]};
        const Doubles t3 = {e[24], e[25], e[26], e[27], e[28], e[29], e[30], e[31]};
        const Int64s index = __builtin_convertvector(k, Int64s);
        const Doubles lower = MERLOW_SHUFFLE(t0, t1, index & 15);
        const Doubles upper = MERLOW_SHUFFLE(t2, t3, index & 15);
        t = (index & 16) != 0 ? upper : lower;
    }
    else
        for (int i = 0; i < W; ++i)
            t[i] = LogUnits::Detail::kExp2Table[k[i] & 31];
    const Int64s exponent = __builtin_convertvector((k >> 5) + 1023, Int64s) << 52;
    Doubles scale;
    reinterpret(exponent, scale);
    const Doubles value = (t + t * poly) * scale;
    y = inRange ? value : Doubles{};
}

// Whole groups in one move; the last, partial group of a short run lane by lane.
template <class V> __attribute__((always_inline)) inline void load(V& v, const double* from, int count)
{
    if (count == static_cast<int>(sizeof v / sizeof(double)))
        std::memcpy(&v, from, sizeof v);
    else
        for (int i = 0; i < count; ++i)
            v[i] = from[i];
}

template <class V> __attribute__((always_inline)) inline void store(double* to, const V& v, int count)
{
    if (count == static_cast<int>(sizeof v / sizeof(double)))
        std::memcpy(to, &v, sizeof v);
    else
        for (int i = 0; i < count; ++i)
            to[i] = v[i];
}

// A run is processed in whole groups of W; the lanes past n are padded with 1.0 (or 0.0) and dropped.
template <int W>
__attribute__((always_inline)) inline void levelsBody(const double* in, double* out, int n, double scale,
                                                      double offset)
{
    using Doubles = typename Vectors<W>::Doubles;
    for (int start = 0; start < n; start += W)
    {
        const int count = n - start < W ? n - start : W;
        Doubles v = Doubles{} + 1.0;
        load(v, in + start, count);
        v *= scale;
        v = v > 1e-8 ? v : Doubles{} + 1e-8;
        Doubles level;
        log2Lanes<W>(v, level);
        level = level * LogUnits::kLevelPerOctave + offset;
        store(out + start, level, count);
    }
}

template <int W>
__attribute__((always_inline)) inline void limitedGainsBody(const double* in, double* out, int n)
{
    using Doubles = typename Vectors<W>::Doubles;
    for (int start = 0; start < n; start += W)
    {
        const int count = n - start < W ? n - start : W;
        Doubles g = {};
        load(g, in + start, count);
        Doubles gain;
        exp2Lanes<W>(g * 32.0, gain);
        const Doubles limited = gain < 1.0 ? gain : Doubles{} + 1.0;
        store(out + start, limited, count);
    }
}

// Compiled for AVX-512, AVX2 and the baseline; CpuDispatch picks one. No variant may contract a multiply and
// an add, so all give the scalar results.
__attribute__((target("avx512f"))) void levelsAvx512(const double* in, double* out, int n, double scale,
                                                     double offset)
{
    levelsBody<8>(in, out, n, scale, offset);
}

__attribute__((target("avx2"))) void levelsAvx2(const double* in, double* out, int n, double scale,
                                                double offset)
{
    levelsBody<4>(in, out, n, scale, offset);
}

void levelsBaseline(const double* in, double* out, int n, double scale, double offset)
{
    levelsBody<4>(in, out, n, scale, offset);
}

__attribute__((target("avx512f"))) void limitedGainsAvx512(const double* in, double* out, int n)
{
    limitedGainsBody<8>(in, out, n);
}

__attribute__((target("avx2"))) void limitedGainsAvx2(const double* in, double* out, int n)
{
    limitedGainsBody<4>(in, out, n);
}

void limitedGainsBaseline(const double* in, double* out, int n)
{
    limitedGainsBody<4>(in, out, n);
}

} // namespace

void LogUnitRuns::levelsOf(const double* in, double* out, int n, double scale, double offset)
{
    switch (CpuDispatch::level())
    {
    case CpuDispatch::ELevel::avx512:
        return levelsAvx512(in, out, n, scale, offset);
    case CpuDispatch::ELevel::avx2:
        return levelsAvx2(in, out, n, scale, offset);
    default:
        return levelsBaseline(in, out, n, scale, offset);
    }
}

void LogUnitRuns::limitedGainsOf(const double* in, double* out, int n)
{
    switch (CpuDispatch::level())
    {
    case CpuDispatch::ELevel::avx512:
        return limitedGainsAvx512(in, out, n);
    case CpuDispatch::ELevel::avx2:
        return limitedGainsAvx2(in, out, n);
    default:
        return limitedGainsBaseline(in, out, n);
    }
}
