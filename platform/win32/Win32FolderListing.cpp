#if defined(_WIN32)

#include "platform/FolderListing.h"

#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstring>

namespace platform
{

namespace
{
struct FindHandle
{
    intptr_t handle;
    ~FindHandle()
    {
        if (handle != -1)
        {
            _findclose(handle);
        }
    }
};

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.empty() ? "." : path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
} // namespace

bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/')
    {
        pattern += '\\';
    }
    pattern += '*';

    _finddata_t data{};
    FindHandle find{_findfirst(pattern.c_str(), &data)};
    if (find.handle == -1)
    {
        // Nothing matched: an error, unless the folder is a drive's empty root, which has no "." or "..".
        return errno == ENOENT && isFolder(folder);
    }
    std::vector<FolderEntry> found;
    do
    {
        if (std::strcmp(data.name, ".") != 0 && std::strcmp(data.name, "..") != 0)
        {
            // The runtime's search lists files and folders only; what a file entry really is (a link that
            // leads nowhere, say) shows when it is opened.
            const bool subfolder = (data.attrib & _A_SUBDIR) != 0;
            found.push_back(FolderEntry{data.name, subfolder, !subfolder});
        }
    } while (_findnext(find.handle, &data) == 0);
    if (errno != ENOENT)
    {
        return false; // the listing broke off before its end
    }
    entries.insert(entries.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    return true;
}

std::string currentDirectory()
{
    std::string path;
    DWORD size = GetCurrentDirectoryA(0, nullptr); // with the terminator
    while (size != 0)
    {
        path.resize(size);
        const DWORD length = GetCurrentDirectoryA(size, path.data());
        if (length == 0)
        {
            return {};
        }
        if (length < size)
        {
            path.resize(length);
            return path;
        }
        size = length; // changed meanwhile by another thread: the size it needs now
    }
    return {};
}

} // namespace platform

#endif
