/*
 * Takes the tick from the installed source, or from the system clock while none is set.
 */
#include "platform/Clock.h"

#include <atomic>

namespace platform
{

namespace
{
std::atomic<TickSource> installedSource{nullptr};
}

uint32_t tickCountMs()
{
    // Loaded once, so the check and the call use the same source.
    const TickSource source = installedSource.load(std::memory_order_relaxed);
    return source != nullptr ? source() : systemTickCountMs();
}

TickSource setTickSource(TickSource source)
{
    return installedSource.exchange(source, std::memory_order_relaxed);
}

} // namespace platform
