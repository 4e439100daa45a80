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
// 2^(i/32), correctly rounded (tools/exp2_table.py).
inline constexpr double kExp2Table[32] = {
    1.0, 1.0218971486541166, 1.0442737824274138, 1.0671404006768237, 1.0905077326652577, 
    1.1143867425958924, 1.1387886347566916, 1.1637248587775775, 1.189207115002721, 1.215247359980469, 
    1.241857812073484, 1.2690509571917332, 1.2968395546510096, 1.3252366431597413, 1.3542555469368927, 
    1.383909881963832, 1.4142135623730951, 1.4451808069770467, 1.4768261459394993, 1.5091644275934228, 
    1.5422108254079407, 1.5759808451078865, 1.6104903319492543, 1.645755478153965, 1.681792830507429, 
    1.718619298122478, 1.7562521603732995, 1.7947090750031072, 1.8340080864093424, 1.8741676341103, 
    1.9152065613971474, 1.9571441241754002,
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
} // namespace Detail

// log2(x) for finite x > 0 (callers floor their argument at 1e-8). x = 2^e m with m in [sqrt(1/2), sqrt(2));
// log2(m) = s P(s^2) with s = (m - 1) / (m + 1), |s| < 0.1716, the atanh series to 12 terms.
inline double log2(double x)
{
    std::uint64_t bits = Detail::toBits(x);
    // Subnormals: scale up first so the exponent field is meaningful.
    int bias = 0;
    if (bits < (std::uint64_t{1} << 52))
    {
        bits = Detail::toBits(x * 0x1p64);
        bias = 64;
    }
    constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
    // Mantissas above sqrt(2) are halved so m stays around 1.
    constexpr std::uint64_t kSqrt2Mantissa = 0x6A09E667F3BCDull;
    int e = static_cast<int>(bits >> 52) - 1023 - bias;
    std::uint64_t mantissaBits = (bits & kMantissa) | (std::uint64_t{1023} << 52);
    if ((bits & kMantissa) > kSqrt2Mantissa)
    {
        mantissaBits = (bits & kMantissa) | (std::uint64_t{1022} << 52);
        ++e;
    }
    const double m = Detail::fromBits(mantissaBits);
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double p =
        0.9617966939259756 +
        z * (0.5770780163555853 +
             z * (0.4121985831111324 +
                  z * (0.3205988979753252 +
                       z * (0.2623081892525388 +
                            z * (0.22195308321368667 +
                                 z * (0.19235933878519512 +
                                      z * (0.16972882833987804 +
                                           z * (0.15186263588304877 +
                                                z * (0.1373995277037108 + z * 0.12545174268599682)))))))));
    // 2/ln 2 split so the leading product carries no extra rounding.
    const double fraction = s * 2.8853900817779268 + s * (z * p);
    return static_cast<double>(e) + fraction;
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
                            r * (0.0013333558146428443 + r * (0.0001540353039338161 + r * 1.5252733804059841e-05))))));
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
