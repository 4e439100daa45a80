#pragma once

#include <cstddef>
#include <string>

namespace platform
{

// The longest module file name kept, as the host's module API limits it (260 characters).
inline constexpr std::size_t kMaxModulePath = 260;

// Full path of the shared library (or program) that contains this code, found through an address inside
// it. At most kMaxModulePath characters are kept; empty when the system cannot tell. Allocates; call on
// the user-interface thread.
std::string moduleFileName();

// The module handle (HMODULE) the library load notification keeps, for the library's own resources. On
// Windows the plug-in's DllMain stores it on process attach; before that, or in a program that is not a
// library, moduleHandle() answers the module holding this code. POSIX keeps the value but never needs it.
void setModuleHandle(void* handle);
void* moduleHandle();

} // namespace platform
