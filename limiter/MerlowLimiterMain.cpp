// The library's entry points. A host calls one of them once per plug-in instance with its callback and gets
// the plug-in's record, or null when no plug-in can be made.
#include "limiter/CMerlowLimiter.h"

#include <new>

#if defined(_WIN32)
#include "platform/ModulePath.h"

#include <windows.h>

// The exports are named in MerlowLimiter.def.
#define MERLOW_EXPORT extern "C"
#else
#define MERLOW_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MERLOW_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    // A host that does not answer the version call is not a usable host.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try
    {
        CMerlowLimiter* effect = new (std::nothrow) CMerlowLimiter(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    }
    catch (...)
    {
        // Nothing is thrown across the host interface; a construction that fails is no plug-in.
        return nullptr;
    }
}

// The older names of the same entry point. "main" cannot be declared as an ordinary C++ function, so it is
// given its symbol name directly (on Windows the module-definition file exports it under that name).
#if defined(_WIN32)
MERLOW_EXPORT AEffect* merlowLegacyMain(audioMasterCallback audioMaster);
#else
MERLOW_EXPORT AEffect* merlowLegacyMain(audioMasterCallback audioMaster) __asm__("main");
#endif
MERLOW_EXPORT AEffect* merlowLegacyMain(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}

MERLOW_EXPORT AEffect* MAIN(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}

#if defined(_WIN32)
// The library load notification: keeps the module handle (the editor's bitmaps are resources of this
// module) for the module file name and the resource lookups.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        platform::setModuleHandle(instance);
        // No thread attach and detach calls: nothing here keeps per-thread state.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
#endif
