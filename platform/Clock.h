#pragma once

#include <cstdint>

namespace platform
{

// Milliseconds from a monotonic clock, wrapping like a 32-bit millisecond tick count: compare two ticks
// by unsigned difference (now - then), never by <. Does not allocate or lock; safe on any thread.
uint32_t tickCountMs();

using TickSource = uint32_t (*)();

// Replaces the tick source (tests install a fake clock). nullptr restores the system clock. Returns the
// previous source (nullptr when the system clock was active).
TickSource setTickSource(TickSource source);

// The system's own tick, whatever source is installed.
uint32_t systemTickCountMs();

} // namespace platform
