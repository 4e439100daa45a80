/*
 * Finds the user's home and data folders from environment variables first and the password
 * database second, accepting only absolute paths and returning an empty string when nothing fits.
 */
#if !defined(_WIN32)

#include "platform/posix/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform::posix
{

namespace
{
std::string withoutTrailingSlashes(std::string path)
{
    // Stopping at one character keeps the root: "/home/ann//" becomes "/home/ann", but "/" stays
    // "/".
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}
} // namespace

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
    {
        return withoutTrailingSlashes(home);
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system names no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384u);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
    {
        return withoutTrailingSlashes(found->pw_dir);
    }
    return {};
}

std::string userFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
    {
        return withoutTrailingSlashes(value);
    }
    const std::string home = homeFolder();
    if (home.empty())
    {
        return {};
    }
    // A home of "/" is dropped here, or the result would start with "//".
    return (home == "/" ? std::string() : home) + fallbackBelowHome;
}

} // namespace platform::posix

#endif
