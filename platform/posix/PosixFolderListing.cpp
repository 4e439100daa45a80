/*
 * Lists a folder's entries with their types and reports the working directory. listFolder reads
 * the directory stream, has describe settle each type, and gathers everything in a local list, so
 * a read that fails halfway leaves the caller's entries untouched.
 */
#if !defined(_WIN32)

#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform
{

namespace
{
struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

FolderEntry describe(DIR* dir, const dirent& entry)
{
    FolderEntry described{entry.d_name, entry.d_type == DT_DIR, entry.d_type == DT_REG};
    if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN)
    {
        // Links are followed, as the system's file search does; some file systems report no type at all.
        struct stat info
        {
        };
        // Flag 0 makes fstatat follow links. When it fails, as for a dangling link, both flags
        // stay false and the entry is still listed.
        if (fstatat(dirfd(dir), entry.d_name, &info, 0) == 0)
        {
            described.isDirectory = S_ISDIR(info.st_mode);
            described.isRegularFile = S_ISREG(info.st_mode);
        }
    }
    return described;
}
} // namespace

bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    const std::string path = folder.empty() ? std::string(".") : folder;
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir)
    {
        return false;
    }
    std::vector<FolderEntry> found;
    for (;;)
    {
        // readdir returns null both at the end and on an error; only errno tells them apart, and
        // describe may have left it set.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr)
        {
            if (errno != 0)
            {
                return false;
            }
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
        {
            continue;
        }
        found.push_back(describe(dir.get(), *entry));
    }
    // Appends: entries already in the caller's vector stay in front.
    entries.insert(entries.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    return true;
}

std::string currentDirectory()
{
    // With a null buffer getcwd allocates the result by malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
    return path ? std::string(path.get()) : std::string();
}

} // namespace platform

#endif
