/*
 * Moves source over target with rename, which replaces an existing file atomically; null paths
 * fail.
 */
#if !defined(_WIN32)

#include "platform/FileReplace.h"

#include <cstdio>

namespace platform
{

bool replaceFile(const char* source, const char* target)
{
    return source != nullptr && target != nullptr && std::rename(source, target) == 0;
}

} // namespace platform

#endif
