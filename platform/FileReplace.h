#pragma once

// Puts a finished file in the place of another, for atomic saves: source (a temporary file in the same
// folder) takes the name target, replacing a target that exists. The target is either the old file or the
// new one at every moment, never missing or half written. False (both files left as they are) on failure.
// POSIX rename replaces by itself; the Windows runtime's rename refuses an existing target, so the Windows
// backend asks the system to replace it.

namespace platform
{

bool replaceFile(const char* source, const char* target);

} // namespace platform
