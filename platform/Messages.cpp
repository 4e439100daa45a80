/*
 * Routes both message boxes to one process-wide backend pointer and turns null strings into empty
 * ones first, so a backend called from here receives readable text pointers.
 */
#include "platform/Messages.h"

#include <atomic>

namespace platform
{

namespace
{
std::atomic<IMessageBackend*> installedBackend{nullptr};

IMessageBackend& activeBackend()
{
    IMessageBackend* backend = installedBackend.load(std::memory_order_relaxed);
    return backend != nullptr ? *backend : systemMessageBackend();
}

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

void showMessage(const char* caption, const char* text)
{
    activeBackend().showMessage(orEmpty(caption), orEmpty(text));
}

bool askOkCancel(const char* caption, const char* text)
{
    return activeBackend().askOkCancel(orEmpty(caption), orEmpty(text));
}

// A nullptr result means the system backend was active.
IMessageBackend* setMessageBackend(IMessageBackend* backend)
{
    return installedBackend.exchange(backend, std::memory_order_relaxed);
}

} // namespace platform
