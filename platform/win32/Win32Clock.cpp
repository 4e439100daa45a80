#if defined(_WIN32)

#include "platform/Clock.h"

#include <windows.h>

namespace platform
{

uint32_t systemTickCountMs()
{
    return GetTickCount(); // milliseconds since start-up, wrapping after 49.7 days
}

} // namespace platform

#endif
