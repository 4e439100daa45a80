// A shared library that reports its own file name, to show that the name found is the library's and not
// the program's that loaded it.
#include "platform/ModulePath.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) void merlowProbeModuleFileName(char* out, size_t size)
{
    const std::string name = platform::moduleFileName();
    std::strncpy(out, name.c_str(), size - 1);
    out[size - 1] = '\0';
}
