/*
 * Builds the default presets path below the user's data folder, or below a system-wide folder when
 * no user folder is known or the path would exceed kMaxPathLength.
 */
#if !defined(_WIN32)

#include "platform/SpecialFolders.h"
#include "platform/posix/UserFolders.h"

namespace platform
{

namespace
{
constexpr const char* kPresetsTail = "/Dravik/Merlow Plugins/Presets/Native/";
constexpr const char* kSystemDataFolder = "/usr/local/share";
} // namespace

char pathSeparator()
{
    return '/';
}

bool isAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string defaultPresetsFolder(const char* productName)
{
    const std::string tail = std::string(kPresetsTail) + (productName != nullptr ? productName : "");
    const std::string base = posix::userFolder("XDG_DATA_HOME", "/.local/share");
    // A user path that is too long is dropped whole, since a cut one would name another folder;
    // only the fallback gets shortened.
    if (!base.empty() && base.size() + tail.size() <= kMaxPathLength)
    {
        return base + tail;
    }
    std::string fallback = kSystemDataFolder + tail;
    if (fallback.size() > kMaxPathLength)
    {
        fallback.resize(kMaxPathLength);
    }
    return fallback;
}

} // namespace platform

#endif
