#if !defined(_WIN32)

#include "platform/ThreadIdentity.h"

#include <pthread.h>

namespace platform
{

uint64_t currentThreadId()
{
    // The thread's control block address: a read of the thread pointer, valid for every thread.
    return static_cast<uint64_t>(pthread_self());
}

} // namespace platform

#endif
