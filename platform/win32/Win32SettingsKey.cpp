/*
 * Keeps settings as values of one registry key below HKEY_CURRENT_USER. The open handle lives in
 * impl, and a null impl means closed: queries and setters then answer false, and valueType answers
 * none. A key must be opened before use, with openForQuery for reading or createOrOpen for writing
 * as well; either call first closes the key held before. Setters write straight to the registry,
 * so closing has nothing left to save.
 */
#if defined(_WIN32)

#include "platform/SettingsStore.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace platform
{

// Exists only while a key is open. It has no destructor that closes the handle, so it must go
// through close(), or the handle leaks.
struct CSettingsKey::Impl
{
    HKEY key = nullptr;
    bool writable = false;
    std::string keyPath;
};

namespace
{
// An empty path would name HKEY_CURRENT_USER itself.
bool validKeyPath(const char* keyPath)
{
    return keyPath != nullptr && keyPath[0] != '\0' && std::strlen(keyPath) <= kMaxKeyPathLength;
}

bool validName(const char* name)
{
    return name != nullptr; // the registry's nullptr name is the key's default value, which we never use
}

struct StoredType
{
    DWORD type = REG_NONE;
    DWORD size = 0;
};

// Passing no data buffer makes the registry report just the type and size, so this works for a
// value of any length.
bool storedType(HKEY key, const char* name, StoredType& stored)
{
    return RegQueryValueExA(key, name, nullptr, &stored.type, nullptr, &stored.size) == ERROR_SUCCESS;
}
} // namespace

CSettingsKey::CSettingsKey() = default;

CSettingsKey::~CSettingsKey()
{
    close();
}

bool CSettingsKey::openForQuery(const char* keyPath)
{
    // The old key is closed before the path is checked, so a failed open leaves the object closed,
    // not on its former key.
    close();
    if (!validKeyPath(keyPath))
    {
        return false;
    }
    HKEY key = nullptr;
    // Only query rights are asked for, and writable stays false, so the setters refuse before they
    // reach the registry.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    {
        return false;
    }
    impl = std::make_unique<Impl>();
    impl->key = key;
    impl->keyPath = keyPath;
    return true;
}

bool CSettingsKey::createOrOpen(const char* keyPath)
{
    close();
    if (!validKeyPath(keyPath))
    {
        return false;
    }
    HKEY key = nullptr;
    // Opens the key if it exists and creates it if not, so a missing key is no error here, unlike
    // in openForQuery.
    if (RegCreateKeyA(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS)
    {
        return false;
    }
    impl = std::make_unique<Impl>();
    impl->key = key;
    impl->writable = true;
    impl->keyPath = keyPath;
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
    StoredType stored;
    if (!impl || !validName(name) || !storedType(impl->key, name, stored))
    {
        return ValueType::none;
    }
    // A REG_DWORD of another size is reported as other, which matches queryDword refusing to read
    // it.
    if (stored.type == REG_DWORD && stored.size == sizeof(DWORD))
    {
        return ValueType::dword;
    }
    return stored.type == REG_SZ ? ValueType::sz : ValueType::other;
}

bool CSettingsKey::queryDword(const char* name, uint32_t& value) const
{
    if (!impl || !validName(name))
    {
        return false;
    }
    DWORD type = REG_NONE;
    DWORD number = 0;
    DWORD size = sizeof number;
    // Data longer than four bytes makes the call fail, and shorter data is caught by the size
    // check. The caller's value is written only on success, so a default put there beforehand
    // survives.
    if (RegQueryValueExA(impl->key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof number)
    {
        return false;
    }
    value = number;
    return true;
}

bool CSettingsKey::querySz(const char* name, char* buf, std::size_t bufSize) const
{
    if (!impl || !validName(name) || buf == nullptr || bufSize == 0)
    {
        return false;
    }
    // The registry hands back what was stored, which need not end with a NUL: read it into a buffer of our
    // own, one byte longer than the data, and take the text from there.
    std::vector<char> data;
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG status = RegQueryValueExA(impl->key, name, nullptr, &type, nullptr, &size);
    // The value may grow between the size query and the read, so the read is repeated, at most
    // four times, to keep a busy writer from holding us here forever.
    for (int attempt = 0; status == ERROR_SUCCESS && attempt < 4; ++attempt)
    {
        if (type != REG_SZ)
        {
            return false;
        }
        data.assign(static_cast<std::size_t>(size) + 1, '\0');
        DWORD got = size;
        status =
            RegQueryValueExA(impl->key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
        if (status == ERROR_SUCCESS)
        {
            if (type != REG_SZ)
            {
                return false;
            }
            const std::size_t length = strnlen(data.data(), got);
            // The terminator needs room too: "abc" has length 3 and fits a bufSize of 4, but not
            // 3. On refusal buf is left untouched.
            if (length + 1 > bufSize)
            {
                return false; // refused, never cut
            }
            std::memcpy(buf, data.data(), length);
            buf[length] = '\0';
            return true;
        }
        if (status == ERROR_MORE_DATA) // rewritten longer meanwhile: try again with its new size
        {
            size = got;
            // Resetting the status keeps the loop going; any other error ends it.
            status = ERROR_SUCCESS;
        }
    }
    return false;
}

bool CSettingsKey::setDword(const char* name, uint32_t value)
{
    if (!isWritable() || !validName(name))
    {
        return false;
    }
    const DWORD number = value;
    return RegSetValueExA(impl->key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                          sizeof number) == ERROR_SUCCESS;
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
    // Text is cut at its first NUL, as querySz would stop there anyway; without one, find gives
    // npos and substr keeps everything.
    const std::string stored(text.substr(0, text.find('\0'))); // terminated, as the registry wants it
    // The size passed below counts the terminator and must still fit a DWORD.
    if (stored.size() >= MAXDWORD)
    {
        return false;
    }
    return RegSetValueExA(impl->key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.c_str()),
                          static_cast<DWORD>(stored.size() + 1)) == ERROR_SUCCESS;
}

bool CSettingsKey::close()
{
    if (!impl)
    {
        return false;
    }
    // Emptying impl first leaves the object closed even if RegCloseKey fails.
    const std::unique_ptr<Impl> closing = std::move(impl);
    return RegCloseKey(closing->key) == ERROR_SUCCESS; // the values were written when they were set
}

std::string CSettingsKey::location() const
{
    return impl ? "HKEY_CURRENT_USER\\" + impl->keyPath : std::string();
}

} // namespace platform

#endif
