/*
 * Moves one file over another, replacing an existing target; a null path and a failed move both
 * answer false.
 */
#if defined(_WIN32)

#include "platform/FileReplace.h"

#include <windows.h>

namespace platform
{

bool replaceFile(const char* source, const char* target)
{
    return source != nullptr && target != nullptr &&
           MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace platform

#endif
