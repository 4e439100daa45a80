#if !defined(_WIN32)

#include "platform/FileAccess.h"
#include "platform/FileAccessNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace platform
{

namespace
{
int openWithoutWaiting(const char* path, int flags)
{
    int fd;
    do
    {
        // O_NONBLOCK: opening a named pipe or a device must not wait for the other end.
        fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isRegular(int fd, struct stat& info)
{
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The file a link leads to, so that replacing it keeps the link; the path itself otherwise.
bool resolveLink(const char* path, std::string& resolved)
{
    struct stat info
    {
    };
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode))
    {
        resolved = path;
        return true;
    }
    std::unique_ptr<char, decltype(&free)> real(realpath(path, nullptr), &free);
    if (!real)
        return false;
    resolved = real.get();
    return true;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd); // the rename itself reaches the disk; some file systems refuse, which loses nothing more
        ::close(fd);
    }
}
} // namespace

std::FILE* openRegularFileForReading(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    const int fd = openWithoutWaiting(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    struct stat info
    {
    };
    if (!isRegular(fd, info))
    {
        ::close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait; the flag goes only so that the stream behaves as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

std::FILE* CFileReplacement::begin(const char* path)
{
    if (stream != nullptr || path == nullptr || path[0] == '\0')
        return nullptr;
    mode = 0;
    // The check a plain open for writing makes: an existing file must open for writing (permissions, a
    // read-only file system, a folder in the way) and be a regular file.
    const int existing = openWithoutWaiting(path, O_WRONLY);
    if (existing >= 0)
    {
        struct stat info
        {
        };
        const bool regular = isRegular(existing, info);
        ::close(existing);
        if (!regular)
            return nullptr;
        mode = static_cast<unsigned>(info.st_mode & 07777);
    }
    else if (errno != ENOENT)
    {
        return nullptr;
    }
    if (!resolveLink(path, target))
        return nullptr; // a link that leads nowhere

    int fd = -1;
    for (int attempt = 0; attempt < detail::kTemporaryAttempts && fd < 0; ++attempt)
    {
        temporary = detail::temporaryBeside(target);
        // 0666 under the umask gives a new preset the permissions a plain open would.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        temporary.clear();
        return nullptr;
    }
    if (mode != 0)
        fchmod(fd, mode); // the owner may not be able to set every bit of another user's file; fine
    stream = fdopen(fd, "wb");
    if (stream == nullptr)
    {
        ::close(fd);
        abandon();
    }
    return stream;
}

namespace detail
{

bool syncToDisk(std::FILE* stream)
{
    return fsync(fileno(stream)) == 0;
}

bool moveOver(const std::string& source, const std::string& target)
{
    if (std::rename(source.c_str(), target.c_str()) != 0)
        return false;
    syncFolder(folderOf(target));
    return true;
}

void removeFile(const std::string& path)
{
    ::unlink(path.c_str());
}

} // namespace detail

} // namespace platform

#endif
