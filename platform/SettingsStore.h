#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A per-user settings store with the semantics of a registry key under the current user: a key path such as
// "SOFTWARE\\Vela Plugins\\Limiter (Native)" holds named values of two types, 32-bit numbers (REG_DWORD)
// and texts (REG_SZ). Value names are matched without regard to ASCII case.
//
// The POSIX backend keeps one human-readable text file per key below $XDG_CONFIG_HOME (or ~/.config): the
// leading "SOFTWARE" component is dropped, the remaining components become folders and the last one the file
// name with ".conf", so the key above is "<config>/Vela Plugins/Limiter (Native).conf". The config root is
// read from the environment each time a key is opened.
// The Windows backend is the registry key itself under HKEY_CURRENT_USER; every set is stored at once.
//
// Keys are plain objects for one thread; with the POSIX backend, two keys for the same path (in one process
// or several) do not see each other's changes until reopened. Every operation allocates or does file or
// registry I/O: never use a key on the audio thread.

namespace platform
{

// Longest key path accepted (the registry's limit for the subkey text).
inline constexpr std::size_t kMaxKeyPathLength = 259;

class CSettingsKey
{
  public:
    enum class ValueType
    {
        none,  // no such value
        dword, // REG_DWORD
        sz,    // REG_SZ
        other  // a value of a type this store keeps but does not interpret
    };

    CSettingsKey();
    ~CSettingsKey(); // closes the key, writing it if it was created or opened for writing
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;

    // Opens an existing key for reading (RegOpenKeyEx with query access). False when the key does not exist
    // or cannot be read; the key is then closed. A key that is already open is closed first.
    bool openForQuery(const char* keyPath);

    // Opens a key for reading and writing, creating it when missing (RegCreateKey). The values already stored
    // are kept. False when the key cannot be created (for example when the config folder is not writable).
    bool createOrOpen(const char* keyPath);

    bool isOpen() const;
    bool isWritable() const;

    ValueType valueType(const char* name) const;

    // Reads a REG_DWORD value. False, leaving value untouched, when the value is missing or of another type.
    bool queryDword(const char* name, uint32_t& value) const;

    // Reads a REG_SZ value into buf: the text ends at its stored length or at its first NUL, whichever comes
    // first, and buf is always terminated. False, leaving buf untouched, when the value is missing, of
    // another type, or does not fit in bufSize bytes with its terminator (long texts are refused, never cut).
    bool querySz(const char* name, char* buf, std::size_t bufSize) const;

    // Writes a value, replacing one of the same name and any type. Only on writable keys; the POSIX store
    // keeps the change in memory until close, the registry stores it at once.
    bool setDword(const char* name, uint32_t value);
    bool setSz(const char* name, const char* text); // text up to its NUL; nullptr is refused
    bool setSz(const char* name, std::string_view text);

    // Closes the key. A writable POSIX key writes its file atomically (a temporary file in the same folder,
    // then a rename), so concurrent writers never leave a torn file: the last one to finish decides the content.
    // Returns false when the write failed (the file on disk is then unchanged) or the key was not open.
    bool close();

    // Where the key lives on disk (POSIX), for messages and tests; empty while closed.
    std::string location() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform
