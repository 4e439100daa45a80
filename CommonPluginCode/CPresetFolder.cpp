/*
 * Creates the presets folder on first use and seeds it from a factory folder. Seeding happens only
 * when the folder is new, so presets the user deleted later do not come back. The factory folder
 * is either an override held in file-level state or a path derived from where the module lies.
 */
#include "CommonPluginCode/CPresetFolder.h"

#include "platform/ModulePath.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool CPresetFolder::prepare(const std::string& folder, const std::string& factory)
{
    if (folder.empty())
        return false;
    std::error_code error;
    if (fs::exists(folder, error))
        return fs::is_directory(folder, error);
    // create_directories also returns false when it created nothing, so is_directory decides.
    if (!fs::create_directories(folder, error) && !fs::is_directory(folder, error))
        return false;

    if (factory.empty() || !fs::is_directory(factory, error))
        return true;
    // The increment overwrites error, so a preset that fails to copy does not end the loop.
    for (fs::directory_iterator it(factory, error), end; !error && it != end; it.increment(error))
    {
        const fs::path& source = it->path();
        if (source.extension() == ".vpt" && it->is_regular_file(error))
            fs::copy_file(source, fs::path(folder) / source.filename(), fs::copy_options::skip_existing,
                          error);
    }
    return true;
}

namespace
{
bool factoryOverridden = false;
std::string factoryOverride;
} // namespace

void CPresetFolder::setFactoryFolder(const char* folder)
{
    // The flag tells an empty override from no override.
    factoryOverridden = folder != nullptr;
    factoryOverride = folder ? folder : "";
}

void CPresetFolder::setFactoryFolderForTests(const char* folder)
{
    setFactoryFolder(folder);
}

std::string CPresetFolder::factoryFolder()
{
    if (factoryOverridden)
        return factoryOverride;
    const std::string module = platform::moduleFileName();
    if (module.empty())
        return std::string();
#if defined(_WIN32)
    // A Windows plug-in is installed as its DLL with the factory presets in a folder beside it.
    return (fs::path(module).parent_path() / kWindowsFactoryFolder).string();
#else
    // Strips the file name, vst and lib: /usr/lib/vst/x.so gives /usr/share/merlow/presets.
    return (fs::path(module).parent_path().parent_path().parent_path() / "share" / "merlow" / "presets")
        .string();
#endif
}
