/*
 * Supplies the Windows path rules and the default presets folder, which lies below the Program
 * Files folder the shell reports, or below a fixed one when the shell call fails.
 */
#if defined(_WIN32)

#include "platform/SpecialFolders.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>

namespace platform
{

namespace
{
constexpr const char* kPresetsTail = "\\Dravik\\Merlow Plugins\\Presets\\Native\\";
} // namespace

char pathSeparator()
{
    return '\\';
}

bool isAbsolutePath(const char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    const bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    // "C:name" and "\\name" depend on the drive's current folder and the current drive.
    return (driveLetter && path[1] == ':' && separator(path[2])) ||
           (separator(path[0]) && separator(path[1]));
}

std::string defaultPresetsFolder(const char* productName)
{
    const char* product = productName != nullptr ? productName : "";
    std::string path;
    char programFiles[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles)))
    {
        path = std::string(programFiles) + kPresetsTail + product;
    }
    else
    {
        char fallback[kMaxPathLength + 1];
        // snprintf already cuts this path to kMaxPathLength characters, so the check below matters
        // only for the shell's folder.
        std::snprintf(fallback, sizeof fallback, "c:\\Program Files%s%s", kPresetsTail, product);
        path = fallback;
    }
    if (path.size() > kMaxPathLength)
    {
        path.resize(kMaxPathLength); // the plug-in's path fields hold no more
    }
    return path;
}

} // namespace platform

#endif
