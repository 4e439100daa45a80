#if !defined(_WIN32)

#include "platform/ModulePath.h"
#include "platform/FolderListing.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <climits>

namespace platform
{

namespace
{
// The program itself has no name of its own in the loader's list (glibc reports argv[0] for it, which may be
// relative or a bare command name), so the kernel's view of the executable is used for it.
std::string executablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
    {
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}
} // namespace

std::string moduleFileName()
{
    Dl_info info{};
    link_map* object = nullptr;
    const void* address = reinterpret_cast<const void*>(&moduleFileName);
    if (dladdr1(address, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0)
    {
        return {};
    }

    std::string path;
    if (object == nullptr || object->l_name == nullptr || object->l_name[0] == '\0')
    {
        path = executablePath();
    }
    else
    {
        // The name the host loaded the library by. Links are deliberately not resolved: a link whose name
        // holds "Mono" is how the mono build is installed beside the stereo one.
        path = object->l_name;
        if (path.front() != '/')
        {
            const std::string folder = currentDirectory();
            if (!folder.empty())
            {
                path = folder + "/" + path;
            }
        }
    }
    if (path.size() > kMaxModulePath)
    {
        path.resize(kMaxModulePath);
    }
    return path;
}

namespace
{
std::atomic<void*> keptHandle{nullptr};
}

void setModuleHandle(void* handle)
{
    keptHandle.store(handle, std::memory_order_relaxed);
}

void* moduleHandle()
{
    return keptHandle.load(std::memory_order_relaxed);
}

} // namespace platform

#endif
