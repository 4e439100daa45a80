#if defined(_WIN32)

#include "platform/ModulePath.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace platform
{

namespace
{
std::atomic<void*> keptHandle{nullptr};
}

void setModuleHandle(void* handle)
{
    keptHandle.store(handle, std::memory_order_relaxed);
}

void* moduleHandle()
{
    if (void* kept = keptHandle.load(std::memory_order_relaxed))
    {
        return kept;
    }
    // The module whose code this is: the plug-in DLL, or the program when linked into one.
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&moduleHandle), &self))
    {
        return nullptr;
    }
    return self;
}

std::string moduleFileName()
{
    // Without a handle GetModuleFileNameA would answer the program's name, which is not ours in a host.
    const auto module = static_cast<HMODULE>(moduleHandle());
    if (module == nullptr)
    {
        return {};
    }
    char buffer[kMaxModulePath + 1] = {};
    const DWORD length = GetModuleFileNameA(module, buffer, static_cast<DWORD>(sizeof buffer));
    if (length == 0)
    {
        return {};
    }
    // A longer name is cut to the buffer; older systems then leave it without a terminator.
    return std::string(buffer, strnlen(buffer, kMaxModulePath));
}

} // namespace platform

#endif
