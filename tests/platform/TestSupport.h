/*
 * Scope-bound fixtures and whole-file helpers give tests a scratch folder and a changed
 * environment, both undone when the object leaves scope. Neither class can be copied, since a
 * second destructor would repeat the clean-up. Objects that set the same variable must be
 * destroyed in reverse order, as each restores the value it found.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <stdlib.h>

namespace testsupport
{

// A fresh folder below the system's temporary folder, removed with everything in it.
class CTempFolder
{
  public:
    CTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "merlow-platform-XXXXXX").string();
        // mkdtemp replaces the X's in this buffer with a unique name and creates the folder. If it
        // fails, root stays empty.
        if (mkdtemp(pattern.data()) != nullptr)
        {
            root = pattern;
        }
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        // Deleting the contents needs write access to the folder, which a test may have taken
        // away, so the owner's rights are added first, to root only.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::string operator/(const std::string& name) const { return (root / name).string(); }

  private:
    std::filesystem::path root;
};

// Sets (or with nullptr unsets) an environment variable for the life of the object.
class CScopedEnv
{
  public:
    CScopedEnv(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = std::getenv(variable))
        {
            // Copied before apply runs, since setenv may invalidate the pointer getenv returned.
            previous = old;
        }
        apply(value);
    }
    ~CScopedEnv() { apply(previous ? previous->c_str() : nullptr); }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

  private:
    void apply(const char* value)
    {
        if (value != nullptr)
        {
            setenv(name.c_str(), value, 1);
        }
        else
        {
            unsetenv(name.c_str());
        }
    }
    std::string name;
    // Empty means the variable was not set, which differs from being set to an empty string; the
    // destructor then unsets it.
    std::optional<std::string> previous;
};

inline void writeFile(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
