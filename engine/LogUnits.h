#pragma once

#include <cstdint>
#include <cstring>

// Log units of the gain computer: a level x is log10(x) x 0.10381025297867275 (about log2(x) / 32), and a
// gain value G is the linear factor 2^(32 G).
//
// Both are evaluated inline here instead of through the C library, so the chain's loop has no calls and keeps
// its state in registers. They agree with the plain formulas to within a few units in the last place (the
// engine tests check this on many inputs). Audio-thread safe: no tables are built, no errno is touched.
namespace LogUnits
{
// 0.10381025297867275 x log10(2), rounded once: log10(x) x 0.10381025297867275 = log2(x) x this.
inline constexpr double kLevelPerOctave = 0.03125000000404665;

namespace Detail
{
// 2^(i/32), correctly rounded (tools/log_units_tables.py).
inline constexpr double kExp2Table[32] = {
    1.0,
    1.0218971486541166,
    1.0442737824274138,
    1.0671404006768237,
    1.0905077326652577,
    1.1143867425958924,
    1.1387886347566916,
    1.1637248587775775,
    1.189207115002721,
    1.215247359980469,
    1.241857812073484,
    1.2690509571917332,
    1.2968395546510096,
    1.3252366431597413,
    1.3542555469368927,
    1.383909881963832,
    1.4142135623730951,
    1.4451808069770467,
    1.4768261459394993,
    1.5091644275934228,
    1.5422108254079407,
    1.5759808451078865,
    1.6104903319492543,
    1.645755478153965,
    1.681792830507429,
    1.718619298122478,
    1.7562521603732995,
    1.7947090750031072,
    1.8340080864093424,
    1.8741676341103,
    1.9152065613971474,
    1.9571441241754002,
};

inline double fromBits(std::uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

inline std::uint64_t toBits(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
// log2(1 + j/16) for j = -5 to 7, correctly rounded (tools/log_units_tables.py).
inline constexpr double kLog2Table[13] = {
    -0.5405683813627028,  -0.4150374992788438,  -0.2995602818589078,
    -0.19264507794239588, -0.09310940439148147, 0.0,
    0.0874628412503394,   0.16992500144231237,  0.2479275134435855,
    0.32192809488736235,  0.3923174227787603,   0.45943161863729726,
    0.5235619560570128,
};
} // namespace Detail

// log2(x) for finite x > 0 (callers floor their argument at 1e-8). x = 2^e m with m in [sqrt(1/2), sqrt(2)),
// c = 1 + j/16 the nearest sixteenth, s = (m - c) / (m + c) with |s| < 0.0223 (both steps exact but the
// division), log2(m) = log2(c) + s P(s^2), the atanh series to 6 terms. c = 1 near x = 1, so results there
// keep their relative accuracy.
inline double log2(double x)
{
    std::uint64_t bits = Detail::toBits(x);
    int bias = 0;
    if (bits < (std::uint64_t{1} << 52)) // subnormal: scale up first so the exponent field is meaningful
    {
        bits = Detail::toBits(x * 0x1p64);
        bias = 64;
    }
    constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
    constexpr std::uint64_t kSqrt2Mantissa = 0x6A09E667F3BCDull;
    const std::uint64_t mantissa = bits & kMantissa;
    // 0 or 1 as a number rather than a condition: which side of sqrt(2) the mantissa lies on is random with
    // the signal, and a branch on it would be mispredicted half the time.
    const std::uint64_t halve = mantissa > kSqrt2Mantissa;
    const int e = static_cast<int>(bits >> 52) - 1023 - bias + static_cast<int>(halve);
    const double m = Detail::fromBits(mantissa | ((std::uint64_t{1023} - halve) << 52));
    const int j = static_cast<int>((m - 1.0) * 16.0 + 5.5) - 5;
    const double c = 1.0 + j * 0.0625;
    const double s = (m - c) / (m + c);
    const double z = s * s;
    const double p = 0.9617966939259756 +
                     z * (0.5770780163555853 +
                          z * (0.4121985831111324 + z * (0.3205988979753252 + z * 0.2623081892525388)));
    const double fraction = s * 2.8853900817779268 + s * (z * p);
    return static_cast<double>(e) + (Detail::kLog2Table[j + 5] + fraction);
}

// 2^x. x = k/32 + r with |r| <= 1/64; 2^(k/32) from the table and the exponent, 2^r from its Taylor series to
// r^7 (truncation below 1e-18). Results below 2^-1022 are flushed to 0, above 2^1023 saturate.
inline double exp2(double x)
{
    if (!(x > -1022.0))
        return 0.0;
    if (x > 1023.0)
        x = 1023.0;
    constexpr double kShift = 0x1.8p52 / 32.0;
    const double shifted = x + kShift;
    const double kd = shifted - kShift; // x rounded to a multiple of 1/32
    const auto k = static_cast<std::int64_t>(kd * 32.0);
    const double r = x - kd;
    const double poly =
        r * (0.6931471805599453 +
             r * (0.24022650695910072 +
                  r * (0.05550410866482158 +
                       r * (0.009618129107628477 +
                            r * (0.0013333558146428443 +
                                 r * (0.0001540353039338161 + r * 1.5252733804059841e-05))))));
    const double t = Detail::kExp2Table[k & 31];
    const double scale = Detail::fromBits(static_cast<std::uint64_t>((k >> 5) + 1023) << 52);
    return (t + t * poly) * scale;
}

inline double levelOf(double x)
{
    return LogUnits::log2(x) * kLevelPerOctave;
}

inline double gainOf(double g)
{
    return LogUnits::exp2(g * 32.0);
}
} // namespace LogUnits
