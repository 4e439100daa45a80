// The per-user settings in the registry as a Windows host leaves them: read when the plug-in is created,
// written back under HKEY_CURRENT_USER when it ends, with the value names and types other tools rely on.
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace
{
constexpr const char* kKey = "SOFTWARE\\Vela Plugins\\Limiter (Native)";

struct RawValue
{
    DWORD type = REG_NONE;
    std::string bytes;
};

// A missing key or value, or one longer than the 512-byte buffer, comes back with empty bytes. For
// a text the size includes a stored terminator, so the tests can see whether it was written.
RawValue readRaw(const char* name)
{
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    char data[512];
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) ==
        ERROR_SUCCESS)
        value.bytes.assign(data, size);
    RegCloseKey(key);
    return value;
}

// A value that is absent, of another type or not four bytes long reads as 0xFFFFFFFF. None of the
// tests expects that number, so a missing setting cannot pass for a stored 0.
DWORD dword(const RawValue& value)
{
    DWORD number = 0xFFFFFFFF;
    if (value.type == REG_DWORD && value.bytes.size() == 4)
        std::memcpy(&number, value.bytes.data(), 4);
    return number;
}

// Built from the environment of the test process, so the expected path follows the machine's own
// Program Files folder.
std::string expectedDefaultPresetsFolder()
{
    char programFiles[MAX_PATH] = {};
    GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH);
    return std::string(programFiles) + "\\Dravik\\Merlow Plugins\\Presets\\Native\\Merlow Limiter";
}

class WindowsRegistry : public testing::Test
{
  protected:
    // Cleared beforehand too, so settings left by an interrupted run cannot pose as the defaults.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }

    // The settings are written when the plug-in ends, which happens as host leaves this scope, so
    // the registry may be checked only after the return. A failed ASSERT leaves just this
    // function; the calling test goes on.
    static void runPlugin()
    {
        CTestHost host(pluginPath());
        ASSERT_NE(host.effect(), nullptr) << host.loadError();
        host.start();
    }
};
} // namespace

TEST_F(WindowsRegistry, AFirstRunWritesTheDefaultsWithTheirTypes)
{
    runPlugin();
    EXPECT_EQ(readRaw("OverMode").type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(dword(readRaw("OverMode")), 1u);
    EXPECT_EQ(dword(readRaw("No Latency Mode")), 0u);
    EXPECT_EQ(dword(readRaw("Show Presets Path")), 1u);
    EXPECT_EQ(dword(readRaw("Backward Compatibility Mode")), 0u);
    const RawValue path = readRaw("PresetPath");
    EXPECT_EQ(path.type, static_cast<DWORD>(REG_SZ));
    // Stored with its terminating NUL.
    EXPECT_EQ(path.bytes, expectedDefaultPresetsFolder() + std::string(1, '\0'));
}

TEST_F(WindowsRegistry, StoredValuesSurviveARunUnchanged)
{
    // Stored before runPlugin, because the plug-in reads its settings while it is being created.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
    const DWORD overMode = 3, on = 7; // 3 is kept as it is; any non-zero switch reads as 1
    const char path[] = "D:\\Mastering\\Presets";
    RegSetValueExA(key, "OverMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&overMode), 4);
    RegSetValueExA(key, "Show Presets Path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
    RegSetValueExA(key, "Backward Compatibility Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
    // sizeof counts the terminating NUL: 20 characters make 21 bytes, and the check at the end
    // compares all 21.
    RegSetValueExA(key, "PresetPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
    RegCloseKey(key);

    runPlugin();
    EXPECT_EQ(dword(readRaw("OverMode")), 3u);
    EXPECT_EQ(dword(readRaw("Show Presets Path")), 1u);
    EXPECT_EQ(dword(readRaw("Backward Compatibility Mode")), 1u);
    // Not stored above, so the run fills in its default beside the values it found.
    EXPECT_EQ(dword(readRaw("No Latency Mode")), 0u);
    EXPECT_EQ(readRaw("PresetPath").bytes, std::string(path, sizeof path));
}
