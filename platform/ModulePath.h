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

} // namespace platform
