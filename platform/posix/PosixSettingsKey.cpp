#if !defined(_WIN32)

#include "platform/SettingsStore.h"
#include "platform/SettingsValues.h"
#include "platform/posix/UserFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform
{

struct CSettingsKey::Impl
{
    std::string keyPath;
    std::string folder; // where the file lives
    std::string file;   // full path of the file
    bool writable = false;
    CSettingsValues values;
};

namespace
{
bool sameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y)
        {
            return false;
        }
    }
    return true;
}

// Splits a key path at its backslashes. Components that could leave the config folder or name something
// other than a plain folder or file ("", ".", "..", anything holding '/' or a control byte) refuse the path.
bool splitKeyPath(const char* keyPath, std::vector<std::string>& components)
{
    if (keyPath == nullptr)
    {
        return false;
    }
    const std::string_view path(keyPath);
    if (path.empty() || path.size() > kMaxKeyPathLength)
    {
        return false;
    }
    size_t start = 0;
    for (;;)
    {
        const size_t end = path.find('\\', start);
        const std::string_view component =
            path.substr(start, end == std::string_view::npos ? end : end - start);
        if (component.empty() || component == "." || component == "..")
        {
            return false;
        }
        for (const char c : component)
        {
            if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            {
                return false;
            }
        }
        components.emplace_back(component);
        if (end == std::string_view::npos)
        {
            break;
        }
        start = end + 1;
    }
    if (components.size() > 1 && sameAscii(components.front(), "SOFTWARE"))
    {
        components.erase(components.begin());
    }
    return true;
}

bool locateKey(const char* keyPath, CSettingsKey::Impl& impl)
{
    std::vector<std::string> components;
    if (!splitKeyPath(keyPath, components))
    {
        return false;
    }
    std::string folder = posix::userFolder("XDG_CONFIG_HOME", "/.config");
    if (folder.empty())
    {
        return false;
    }
    for (size_t i = 0; i + 1 < components.size(); ++i)
    {
        folder += '/';
        folder += components[i];
    }
    impl.keyPath = keyPath;
    impl.file = folder + "/" + components.back() + ".conf";
    impl.folder = std::move(folder);
    return true;
}

enum class ReadResult
{
    missing,   // no file
    read,      // values read (damaged lines skipped)
    oversized, // a regular file too large to be settings: treated as holding no values
    failed     // not a regular file, or not readable
};

ReadResult readValues(const std::string& file, CSettingsValues& values)
{
    values.clear();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return ReadResult::failed;
    }
    if (info.st_size > static_cast<off_t>(CSettingsValues::kMaxTextSize))
    {
        close(fd);
        return ReadResult::oversized;
    }
    std::string text;
    char buffer[8192];
    for (;;)
    {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            close(fd);
            return ReadResult::failed;
        }
        if (got == 0)
        {
            break;
        }
        if (text.size() + static_cast<size_t>(got) > CSettingsValues::kMaxTextSize)
        {
            close(fd);
            return ReadResult::oversized; // grew while being read
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    values.parse(text);
    return ReadResult::read;
}

bool makeFolders(const std::string& folder)
{
    struct stat info
    {
    };
    if (stat(folder.c_str(), &info) == 0)
    {
        return S_ISDIR(info.st_mode);
    }
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash)))
    {
        return false;
    }
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty())
    {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The file a write replaces: a settings file kept as a link (as dot-file managers do) is written through
// the link, so that the link stays.
std::string writeTarget(const std::string& file)
{
    struct stat info
    {
    };
    if (lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        if (char* resolved = realpath(file.c_str(), nullptr))
        {
            std::string target(resolved);
            free(resolved);
            return target;
        }
    }
    return file;
}

// Writes the file whole under a temporary name in the same folder and renames it over the old one. Readers
// and other writers see either the old or the new file, never a mix.
bool writeAtomically(const std::string& file, std::string_view text)
{
    const std::string target = writeTarget(file);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string temporary = folder + "/." + target.substr(slash + 1) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    struct stat old
    {
    };
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        fchmod(fd, old.st_mode & 07777); // keep the permissions the user gave the file
    }
    bool ok = writeAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
    {
        unlink(temporary.c_str());
        return false;
    }
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        fsync(folderFd); // make the rename itself durable
        close(folderFd);
    }
    return true;
}

bool validName(const char* name)
{
    return name != nullptr;
}
} // namespace

CSettingsKey::CSettingsKey() = default;

CSettingsKey::~CSettingsKey()
{
    close();
}

bool CSettingsKey::openForQuery(const char* keyPath)
{
    close();
    auto opened = std::make_unique<Impl>();
    if (!locateKey(keyPath, *opened))
    {
        return false;
    }
    const ReadResult result = readValues(opened->file, opened->values);
    if (result == ReadResult::missing || result == ReadResult::failed)
    {
        return false;
    }
    impl = std::move(opened);
    return true;
}

bool CSettingsKey::createOrOpen(const char* keyPath)
{
    close();
    auto opened = std::make_unique<Impl>();
    if (!locateKey(keyPath, *opened) || !makeFolders(opened->folder) ||
        access(opened->folder.c_str(), W_OK | X_OK) != 0)
    {
        return false;
    }
    // A damaged or oversized file is replaced by the values written now; a file that cannot be read at all
    // (a folder in its place, no permission) could not be replaced either.
    if (readValues(opened->file, opened->values) == ReadResult::failed)
    {
        return false;
    }
    opened->writable = true;
    impl = std::move(opened);
    return true;
}

bool CSettingsKey::isOpen() const
{
    return impl != nullptr;
}

bool CSettingsKey::isWritable() const
{
    return impl != nullptr && impl->writable;
}

CSettingsKey::ValueType CSettingsKey::valueType(const char* name) const
{
    if (!impl || !validName(name))
    {
        return ValueType::none;
    }
    const SettingsValue* value = impl->values.find(name);
    return value != nullptr ? value->type : ValueType::none;
}

bool CSettingsKey::queryDword(const char* name, uint32_t& value) const
{
    if (!impl || !validName(name))
    {
        return false;
    }
    const SettingsValue* stored = impl->values.find(name);
    if (stored == nullptr || stored->type != ValueType::dword)
    {
        return false;
    }
    value = stored->number;
    return true;
}

bool CSettingsKey::querySz(const char* name, char* buf, size_t bufSize) const
{
    if (!impl || !validName(name) || buf == nullptr || bufSize == 0)
    {
        return false;
    }
    const SettingsValue* stored = impl->values.find(name);
    if (stored == nullptr || stored->type != ValueType::sz)
    {
        return false;
    }
    const size_t length = std::strlen(stored->text.c_str()); // ends at the stored length or the first NUL
    if (length + 1 > bufSize)
    {
        return false;
    }
    std::memcpy(buf, stored->text.data(), length);
    buf[length] = '\0';
    return true;
}

bool CSettingsKey::setDword(const char* name, uint32_t value)
{
    if (!isWritable() || !validName(name))
    {
        return false;
    }
    impl->values.setDword(name, value);
    return true;
}

bool CSettingsKey::setSz(const char* name, const char* text)
{
    return text != nullptr && setSz(name, std::string_view(text));
}

bool CSettingsKey::setSz(const char* name, std::string_view text)
{
    if (!isWritable() || !validName(name))
    {
        return false;
    }
    impl->values.setSz(name, text.substr(0, text.find('\0')));
    return true;
}

bool CSettingsKey::close()
{
    if (!impl)
    {
        return false;
    }
    std::unique_ptr<Impl> closing = std::move(impl);
    if (!closing->writable)
    {
        return true;
    }
    const std::string header = "Settings key HKEY_CURRENT_USER\\" + closing->keyPath +
                               "\nWritten when a plug-in instance ends; edit it while none is running.";
    return writeAtomically(closing->file, closing->values.format(header));
}

std::string CSettingsKey::location() const
{
    return impl ? impl->file : std::string();
}

} // namespace platform

#endif
