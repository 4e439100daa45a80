#include "host/AtomicFile.h"

#include "host/RenderError.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merlow::render
{

namespace
{

// Our own mark, so that a user's hidden ".take.part-chorus.wav" is never taken for a leftover of ours.
constexpr const char* kPartMark = ".merlow-part-";
constexpr size_t kRandomLength = 6;
constexpr int kMostNameTries = 100;

std::atomic<bool> unnamedAllowed{true};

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

// The process's file mode mask, read where the kernel shows it: setting the mask to read it back would
// change it for a moment for every thread (the other renders of a batch, the plug-in).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
        {
            try
            {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            }
            catch (const std::exception&)
            {
                break;
            }
        }
    return 022;
}

// The permissions an ordinary new file would get; mkstemp alone would leave the result private to the owner.
mode_t ordinaryFileMode()
{
    static const mode_t mode = 0666 & ~currentUmask();
    return mode;
}

// The hidden name of the temporary file, with its random part still to be filled in: the extension stays
// last, so a writer that picks its encoding from the name still sees the right one.
struct NamePattern
{
    std::string head, extension;
    std::string with(const std::string& random) const { return head + random + extension; }
};

NamePattern patternFor(const std::string& target)
{
    const std::string base = baseOf(target);
    const auto dot = base.find_last_of('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
    return {folderOf(target) + "/." + base.substr(0, base.size() - extension.size()) + kPartMark, extension};
}

std::string randomPart()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string text;
    for (size_t i = 0; i < kRandomLength; ++i)
        text += kLetters[pick(device)];
    return text;
}

bool isSameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while path still names the file open as fd.
bool stillNamed(int fd, const std::string& path)
{
    struct stat opened = {}, named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && isSameInode(opened, named);
}

// Each folder is cleaned once per process, before its first temporary file is made.
void cleanFolderOnce(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> cleaned;
    std::lock_guard<std::mutex> guard(lock);
    if (cleaned.insert(folder).second)
        removeStalePartialFiles(folder);
}

// Where the links from path lead: the path of the last one's target, which need not exist. through is set
// when the chain passes through /proc (/dev/stdout is /proc/self/fd/1): it ends at a descriptor of some
// process, whose file is written as it stands.
std::string followLinks(const std::string& path, bool& throughProc)
{
    throughProc = false;
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat status = {};
        if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        std::vector<char> buffer(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 2);
        const ssize_t length = ::readlink(at.c_str(), buffer.data(), buffer.size() - 1);
        if (length <= 0)
            break;
        std::string next(buffer.data(), static_cast<size_t>(length));
        if (next.front() != '/')
            next = folderOf(at) + "/" + next;
        if (next.rfind("/proc/", 0) == 0)
        {
            throughProc = true;
            break;
        }
        at = next;
    }
    return at;
}

bool procFileLinksWork()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

} // namespace

void CAtomicFile::allowUnnamedFiles(bool allowed)
{
    unnamedAllowed = allowed;
}

CAtomicFile::CAtomicFile(const std::string& aTarget) : target(aTarget)
{
    std::error_code ec;
    if (aTarget.empty() || aTarget.back() == '/' || std::filesystem::is_directory(aTarget, ec))
        throw CRenderError(kExitFile, "cannot write '" + aTarget + "': it is a folder, not a file");
    // A link stays a link: the file it leads to is the one replaced. A device or a pipe (/dev/null, a FIFO a
    // script reads, /dev/stdout) is written as it is: a file renamed over it would take its place for every
    // other program too.
    bool throughProc = false;
    destination = followLinks(aTarget, throughProc);
    struct stat existing = {};
    if (throughProc || (::stat(destination.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)))
    {
        fd = ::open(aTarget.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            failWrite(aTarget, errno);
        direct = true;
        return;
    }
    const std::string folder = folderOf(destination);
    cleanFolderOnce(folder);

    if (unnamedAllowed && procFileLinksWork())
    {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        // Locked before it ever has a name, so no other run can take it for a stale one.
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
            return;
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    const NamePattern pattern = patternFor(destination);
    for (int attempt = 0; attempt < kMostNameTries; ++attempt)
    {
        const std::string name = pattern.with("XXXXXX");
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        fd = ::mkostemps(buffer.data(), static_cast<int>(pattern.extension.size()), O_CLOEXEC);
        if (fd < 0)
            failWrite(aTarget, errno);
        tempPath = buffer.data();
        ::fchmod(fd, ordinaryFileMode());
        // Another run cleaning the folder may have removed the file before it was locked: then make another.
        if (::flock(fd, LOCK_EX) == 0 && stillNamed(fd, tempPath))
            return;
        ::close(fd);
        fd = -1;
        tempPath.clear();
    }
    failWrite(aTarget, EEXIST);
}

CAtomicFile::~CAtomicFile()
{
    if (!committed)
        discard();
}

void CAtomicFile::discard()
{
    if (direct)
    {
        ::close(fd);
        fd = -1;
        return;
    }
    // Unlinked while still locked, so that nothing else removes a file of the same name meanwhile.
    if (!tempPath.empty())
        ::unlink(tempPath.c_str());
    tempPath.clear();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void CAtomicFile::giveName()
{
    if (direct)
    {
        tempPath = target;
        return;
    }
    if (!tempPath.empty())
        return;
    const NamePattern pattern = patternFor(destination);
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kMostNameTries; ++attempt)
    {
        const std::string name = pattern.with(randomPart());
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno != EEXIST && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0))
        {
            tempPath = name;
            return;
        }
        if (errno != EEXIST)
            failWrite(target, errno);
    }
    failWrite(target, EEXIST);
}

const std::string& CAtomicFile::temporaryPath()
{
    giveName();
    return tempPath;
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
    giveName();
    // Renamed while still locked; the lock goes with the descriptor afterwards.
    if (!direct && ::rename(tempPath.c_str(), destination.c_str()) != 0)
        failWrite(target, errno);
    committed = true;
    ::close(fd);
    fd = -1;
}

bool isSameFile(const std::string& first, const std::string& second)
{
    struct stat a = {}, b = {};
    if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0)
        return isSameInode(a, b);
    std::error_code firstError, secondError;
    const auto firstPath = std::filesystem::weakly_canonical(first, firstError);
    const auto secondPath = std::filesystem::weakly_canonical(second, secondError);
    return !firstError && !secondError && firstPath == secondPath;
}

bool isPartialFileName(const std::string& name)
{
    const std::string mark = kPartMark;
    if (name.size() < 2 || name[0] != '.')
        return false;
    for (size_t at = name.find(mark, 1); at != std::string::npos; at = name.find(mark, at + 1))
    {
        const size_t random = at + mark.size(), after = random + kRandomLength;
        if (at < 2 || after > name.size())
            continue;
        bool letters = true;
        for (size_t i = random; i < after; ++i)
            letters = letters && std::isalnum(static_cast<unsigned char>(name[i]));
        if (letters && (after == name.size() || name[after] == '.'))
            return true;
    }
    return false;
}

int removeStalePartialFiles(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string name = entry->d_name;
        if (!isPartialFileName(name))
            continue;
        const std::string path = folder + "/" + name;
        const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (file < 0)
            continue;
        struct stat status = {};
        // A writer holds the lock for as long as it writes; a file nobody locks was left by a run that died.
        if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
            stillNamed(file, path) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(file);
    }
    ::closedir(listing);
    return removed;
}

} // namespace merlow::render
