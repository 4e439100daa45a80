#if defined(_WIN32)

#include "platform/ThreadIdentity.h"

#include <windows.h>

namespace platform
{

uint64_t currentThreadId()
{
    return GetCurrentThreadId(); // read from the thread's own block; thread ids are never 0
}

} // namespace platform

#endif
