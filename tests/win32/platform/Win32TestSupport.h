#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace win32test
{

// A fresh folder below the system's temporary folder, removed with everything in it.
class CTempFolder
{
  public:
    CTempFolder()
    {
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("merlow-platform-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(root);
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::string operator/(const std::string& name) const { return (root / name).string(); }

  private:
    std::filesystem::path root;
};

inline void writeFile(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

// A registry key of this test process only, "SOFTWARE\Vela Plugins\Merlow Test <pid>" under the current
// user, deleted with its values and subkeys before and after use. Real users' keys are never touched.
class CTestRegistryKey
{
  public:
    CTestRegistryKey()
        : registryName("Merlow Test " + std::to_string(GetCurrentProcessId())),
          keyPath("SOFTWARE\\Vela Plugins\\" + registryName)
    {
        remove();
    }
    ~CTestRegistryKey() { remove(); }
    CTestRegistryKey(const CTestRegistryKey&) = delete;
    CTestRegistryKey& operator=(const CTestRegistryKey&) = delete;

    const std::string& name() const { return registryName; } // for CRegistrySettings
    const std::string& path() const { return keyPath; }

    bool exists() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

    // Stores a value byte for byte, as another program (or an older version) might have written it. The
    // registry adds a terminator to a text when the byte after the given size happens to be a NUL, so the
    // bytes are followed by one that is not.
    void storeRaw(const char* name, DWORD type, const std::string& bytes) const
    {
        HKEY key = nullptr;
        if (RegCreateKeyA(HKEY_CURRENT_USER, keyPath.c_str(), &key) == ERROR_SUCCESS)
        {
            const std::string guarded = bytes + '#';
            RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(guarded.data()),
                           static_cast<DWORD>(bytes.size()));
            RegCloseKey(key);
        }
    }

    struct RawValue
    {
        bool found = false;
        DWORD type = REG_NONE;
        std::string bytes;
    };

    // Reads a value back exactly as stored. The registry keeps texts in UTF-16, and the ANSI query may add a
    // terminator that is not there, so texts are read wide and each character is turned into its ANSI byte
    // (terminators and NULs inside included, one byte each).
    RawValue readRaw(const char* name) const
    {
        RawValue value;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        {
            return value;
        }
        const std::wstring wideName(name, name + std::strlen(name)); // ASCII names
        DWORD size = 0;
        if (RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS)
        {
            std::vector<wchar_t> stored(size / sizeof(wchar_t) + 1, L'\0'); // wchar_t-aligned bytes
            value.found = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type,
                                           reinterpret_cast<BYTE*>(stored.data()), &size) == ERROR_SUCCESS;
            if (value.type == REG_SZ || value.type == REG_EXPAND_SZ)
            {
                const int characters = static_cast<int>(size / sizeof(wchar_t));
                value.bytes.assign(static_cast<size_t>(characters) * 2 + 1, '\0');
                const int length =
                    characters == 0
                        ? 0
                        : WideCharToMultiByte(CP_ACP, 0, stored.data(), characters, value.bytes.data(),
                                              static_cast<int>(value.bytes.size()), nullptr, nullptr);
                value.bytes.resize(static_cast<size_t>(length));
            }
            else
            {
                value.bytes.assign(reinterpret_cast<const char*>(stored.data()), size);
            }
        }
        RegCloseKey(key);
        return value;
    }

    static std::string dwordBytes(uint32_t number)
    {
        return std::string(reinterpret_cast<const char*>(&number), sizeof number);
    }

  private:
    void remove() const { RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str()); } // the key itself too

    std::string registryName;
    std::string keyPath;
};

} // namespace win32test
