/*
 * Checks that code can find the file name of the module it is part of. A small probe library is
 * copied, loaded under different paths and asked for its own name, which must be the path it was
 * loaded by. The name is made absolute, links are kept and overlong names are cut. The same
 * function called from the test program must give the executable.
 */
#include "platform/ModulePath.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using testsupport::CTempFolder;

namespace
{
// Loads the library, lets its exported function write the name, and unloads it again. A failed
// load is reported as a test failure and gives an empty name.
std::string nameSeenInside(const std::string& library)
{
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return {};
    }
    using Probe = void (*)(char*, size_t);
    auto probe = reinterpret_cast<Probe>(dlsym(handle, "merlowProbeModuleFileName"));
    // Zero-filled, so a missing probe function reads as an empty name. The name is copied here
    // before dlclose, when the library's memory may go away.
    char name[600] = {};
    if (probe != nullptr)
    {
        probe(name, sizeof name);
    }
    dlclose(handle);
    return name;
}

// Each case loads its own copy: the loader identifies a library by its file, so a copy loaded earlier under
// another name would be found again under that name.
std::filesystem::path copyOfProbe(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const auto copy = folder / "Merlow Limiter.so";
    std::filesystem::copy_file(MERLOW_PROBE_MODULE, copy);
    return copy;
}

TEST(ModulePath, TheLibraryKnowsItsOwnFullNameUnderAnyLink)
{
    CTempFolder folder;
    const auto copy = copyOfProbe(folder.path() / "plain");
    EXPECT_EQ(nameSeenInside(copy.string()), copy.string());

    const auto monoLink = folder.path() / "Merlow Limiter Mono.so";
    std::filesystem::create_symlink(copyOfProbe(folder.path() / "linked"), monoLink);
    EXPECT_EQ(nameSeenInside(monoLink.string()), monoLink.string()) << "links are not resolved";

    // Loaded by a relative name, the name is still made absolute.
    copyOfProbe(folder.path() / "relative");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path() / "relative");
    // The current directory is put in front and nothing is tidied up, so the "./" stays inside the
    // expected path.
    EXPECT_EQ(nameSeenInside("./Merlow Limiter.so"),
              (folder.path() / "relative" / "./Merlow Limiter.so").string());
    std::filesystem::current_path(previous);
}

TEST(ModulePath, NamesLongerThanTheLimitAreCut)
{
    CTempFolder folder;
    auto deep = folder.path();
    // The length comes from several folders of 60 characters, because one name of 300 would exceed
    // the 255 bytes Linux file systems usually allow for a single component.
    while (deep.string().size() < 300)
    {
        deep /= std::string(60, 'd');
    }
    const auto library = copyOfProbe(deep);
    const std::string name = nameSeenInside(library.string());
    EXPECT_EQ(name, library.string().substr(0, platform::kMaxModulePath));
}

TEST(ModulePath, TheProgramItselfIsNamedByItsExecutable)
{
    const std::string name = platform::moduleFileName();
    // /proc/self/exe is resolved to the real executable, then cut by the same limit as any module
    // name.
    EXPECT_EQ(name,
              std::filesystem::canonical("/proc/self/exe").string().substr(0, platform::kMaxModulePath));
}
} // namespace
