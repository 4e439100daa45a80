#pragma once

#include <string>

namespace platform::posix
{

// The user's home folder: $HOME when it is an absolute path, else the password database's entry; empty when
// neither is known.
std::string homeFolder();

// A per-user base folder of the XDG layout: the variable's value when it is set to an absolute path (relative
// values are ignored, as the XDG rules ask), else the home folder followed by fallbackBelowHome
// ("/.config", "/.local/share"); empty when there is no home folder. No trailing '/'.
std::string userFolder(const char* variable, const char* fallbackBelowHome);

} // namespace platform::posix
