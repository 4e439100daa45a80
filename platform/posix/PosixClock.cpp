#if !defined(_WIN32)

#include "platform/Clock.h"

#include <time.h>

namespace platform
{

uint32_t systemTickCountMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // cannot fail for CLOCK_MONOTONIC; vDSO, no system call
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms); // wraps after 49.7 days, like the 32-bit tick count it stands for
}

} // namespace platform

#endif
