#include "host/AtomicFile.h"

#include "host/RenderError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merlow::render
{

namespace
{

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void failWrite(const std::string& path, int error)
{
    throw CRenderError(kExitFile, "cannot write '" + path + "': " + std::strerror(error));
}

// The permissions an ordinary new file would get; mkstemp alone would leave the result private to the owner.
mode_t ordinaryFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

CAtomicFile::CAtomicFile(const std::string& target) : target(target)
{
    std::error_code ec;
    if (target.empty() || target.back() == '/' || std::filesystem::is_directory(target, ec))
        throw CRenderError(kExitFile, "cannot write '" + target + "': it is a folder, not a file");
    // The extension stays last: a writer that picks its encoding from the name still sees the right one.
    const std::string base = baseOf(target);
    const auto dot = base.find_last_of('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
    const std::string pattern =
        folderOf(target) + "/." + base.substr(0, base.size() - extension.size()) + ".part-XXXXXX" + extension;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkstemps(name.data(), static_cast<int>(extension.size()));
    if (fd < 0)
        failWrite(target, errno);
    tempPath = name.data();
    ::fchmod(fd, ordinaryFileMode());
}

CAtomicFile::~CAtomicFile()
{
    if (!committed)
        discard();
}

void CAtomicFile::discard()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!tempPath.empty())
        ::unlink(tempPath.c_str());
    tempPath.clear();
}

void CAtomicFile::write(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failWrite(target, n < 0 ? errno : EIO);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void CAtomicFile::commit()
{
    if (::fsync(fd) != 0 && errno != EINVAL)
        failWrite(target, errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        failWrite(target, errno);
    if (::rename(tempPath.c_str(), target.c_str()) != 0)
        failWrite(target, errno);
    committed = true;
}

bool isSameFile(const std::string& first, const std::string& second)
{
    struct stat a = {}, b = {};
    if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    std::error_code firstError, secondError;
    const auto firstPath = std::filesystem::weakly_canonical(first, firstError);
    const auto secondPath = std::filesystem::weakly_canonical(second, secondError);
    return !firstError && !secondError && firstPath == secondPath;
}

} // namespace merlow::render
