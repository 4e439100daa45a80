// How long a clip or over light stays lit after its last over, by hold index: 0 not at all, 1 two seconds,
// 2 five seconds, 3 (and anything above) until it is cleared.
#pragma once

#include <cstdint>

namespace hold
{

constexpr int kForever = 3;

// The hold time in milliseconds; only meaningful below kForever.
constexpr uint32_t holdTimeMs(int index)
{
    return index <= 0 ? 0u : index == 1 ? 2000u : 5000u;
}

// Whether a light set at litTick has gone out by now (ticks compared by unsigned difference).
constexpr bool hasExpired(int index, uint32_t litTick, uint32_t now)
{
    return index < kForever && now - litTick > holdTimeMs(index);
}

} // namespace hold
