#pragma once

#include <cstddef>
#include <string>

namespace platform
{

// Longest path the plug-in keeps (its path buffers hold 260 bytes with the terminator).
inline constexpr std::size_t kMaxPathLength = 259;

// The platform's path separator: '/' on POSIX, '\\' on Windows.
char pathSeparator();

// Whether a path names the same place whatever the process's current directory (and, on Windows, its
// current drive) is: "/..." on POSIX; "X:\\...", "X:/..." or a network path "\\\\server\\..." on Windows.
bool isAbsolutePath(const char* path);

// The per-user folder of the preset library for a product, at most kMaxPathLength characters.
// POSIX: $XDG_DATA_HOME (or ~/.local/share) + "/Dravik/Merlow Plugins/Presets/Native/" + productName.
// When no data folder can be found, or the result would be too long, the system-wide base
// "/usr/local/share" is used instead (the result is then cut if it still does not fit).
// Windows: the Program Files folder (or "c:\\Program Files" when the system cannot tell) +
// "\\Dravik\\Merlow Plugins\\Presets\\Native\\" + productName, cut to kMaxPathLength if longer.
// Reads the environment; allocates. Call on the user-interface thread.
std::string defaultPresetsFolder(const char* productName);

} // namespace platform
