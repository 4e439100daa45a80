#pragma once
#include <cmath>
#include <cstring>
#include <cstdint>
namespace LogUnits
{
inline constexpr double kLevelPerOctave = 0.03125000000404665;
inline double levelOf(double x)
{
    std::uint64_t b; std::memcpy(&b, &x, 8);
    return (double(int64_t(b >> 52) - 1023) + double(b & ((1ull<<52)-1)) * 0x1p-52) * kLevelPerOctave;
}
inline double gainOf(double g)
{
    double x = g * 32.0; if (x < -1000) x = -1000;
    return 1.0 + x * (0.69 + x * 0.24);
}
}
