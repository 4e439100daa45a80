#if defined(_WIN32)

#include "platform/FileAccess.h"
#include "platform/FileAccessNames.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

namespace platform
{

namespace
{
// A file on a disk, not a folder: devices ("CON", "NUL", "COM1" answer to any folder and extension), pipes
// and folders are refused.
bool isRegularFile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::FILE* streamOf(HANDLE file, int flags, const char* mode)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    if (fd < 0)
    {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, mode);
    if (stream == nullptr)
        _close(fd);
    return stream;
}
} // namespace

std::FILE* openRegularFileForReading(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!isRegularFile(file))
    {
        CloseHandle(file);
        return nullptr;
    }
    return streamOf(file, _O_RDONLY | _O_BINARY, "rb");
}

std::FILE* CFileReplacement::begin(const char* path)
{
    if (stream != nullptr || path == nullptr || path[0] == '\0')
        return nullptr;
    // The check a plain open for writing makes: a read-only file, a folder, a device or a file another
    // program holds without sharing is refused; a missing file is a new one. The read-only attribute is
    // looked at itself, since an open with more rights than the user's (Wine's as root) would not refuse.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return nullptr;
    const HANDLE existing =
        CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE)
    {
        const bool regular = isRegularFile(existing);
        CloseHandle(existing);
        if (!regular)
            return nullptr;
    }
    else if (GetLastError() != ERROR_FILE_NOT_FOUND)
    {
        return nullptr;
    }
    target = path;

    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < detail::kTemporaryAttempts && file == INVALID_HANDLE_VALUE; ++attempt)
    {
        temporary = detail::temporaryBeside(target);
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
    {
        temporary.clear();
        return nullptr;
    }
    stream = streamOf(file, _O_WRONLY | _O_BINARY, "wb");
    if (stream == nullptr)
        abandon();
    return stream;
}

namespace detail
{

bool syncToDisk(std::FILE* stream)
{
    return _commit(_fileno(stream)) == 0;
}

bool moveOver(const std::string& source, const std::string& target)
{
    // The runtime's rename refuses an existing target; the system replaces it, and writes the move through.
    return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
}

void removeFile(const std::string& path)
{
    DeleteFileA(path.c_str());
}

} // namespace detail

} // namespace platform

#endif
