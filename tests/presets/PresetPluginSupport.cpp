/*
 * Redirects the limiter's per-user settings and presets into a temporary tree and runs the plug-in
 * against a minimal host. On Windows the settings key is copied aside, replaced and later copied
 * back; elsewhere two environment variables are swapped and restored. Both live outside the
 * objects, so CPrivateUserFolders is built before CTestLimiter and outlives it.
 */
#include "PresetPluginSupport.h"

#if defined(_WIN32)
#include "CommonPluginCode/CRegistrySettings.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "platform/SettingsStore.h"

#include <windows.h>

#include <stdexcept>

namespace
{
const std::string kSettingsKey =
    std::string("SOFTWARE\\Vela Plugins\\") + CMerlowLimiterEditor::kRegistryName;

bool keyExists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Copies the key from (values and subkeys) into the key to, created when missing.
bool copyKey(const std::string& from, const std::string& to)
{
    HKEY source = nullptr, target = nullptr;
    bool copied = false;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, from.c_str(), 0, KEY_READ, &source) == ERROR_SUCCESS)
    {
        // A key that already exists is opened, not cleared, and the copy merges into it, so both
        // callers delete the target first.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                            nullptr) == ERROR_SUCCESS)
        {
            copied = RegCopyTreeA(source, nullptr, target) == ERROR_SUCCESS;
            RegCloseKey(target);
        }
        RegCloseKey(source);
    }
    return copied;
}

void deleteKey(const std::string& path)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
}
} // namespace

// home is declared before presets, so the tree exists when its path is taken here.
CPrivateUserFolders::CPrivateUserFolders() : presets(home.path("Presets/Merlow Limiter"))
{
    if (keyExists(kSettingsKey))
    {
        const std::string aside =
            kSettingsKey + " set aside by test " + std::to_string(GetCurrentProcessId());
        // An earlier process with the same id may have left this key, and its values would mix
        // with the copy.
        deleteKey(aside);
        if (!copyKey(kSettingsKey, aside))
            throw std::runtime_error("cannot set the settings key aside");
        savedKey = aside;
    }
    deleteKey(kSettingsKey);
    platform::CSettingsKey key;
    if (!key.createOrOpen(kSettingsKey.c_str()) ||
        !key.setSz(CRegistrySettings::kPresetPathValue, presets.c_str()))
        throw std::runtime_error("cannot write the settings key");
}

CPrivateUserFolders::~CPrivateUserFolders()
{
    // The test's values go first so that none survive the merge. The set-aside key is deleted only
    // after a successful copy back; a failed copy leaves the user's settings there.
    deleteKey(kSettingsKey);
    if (!savedKey.empty() && copyKey(savedKey, kSettingsKey))
        deleteKey(savedKey);
}

std::string CPrivateUserFolders::presetsFolder() const
{
    return presets;
}

#else
#include "platform/SpecialFolders.h"

#include <cstdlib>

namespace
{
void setVariable(const char* name, const std::string& value, std::string& saved, bool& had)
{
    // had tells a variable that was unset from one set to an empty string. The value is copied
    // before setenv, which may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name))
    {
        saved = old;
        had = true;
    }
    setenv(name, value.c_str(), 1);
}

void restoreVariable(const char* name, const std::string& saved, bool had)
{
    if (had)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}
} // namespace

CPrivateUserFolders::CPrivateUserFolders()
{
    setVariable("XDG_CONFIG_HOME", home.path("config"), savedConfig, hadConfig);
    setVariable("XDG_DATA_HOME", home.path("data"), savedData, hadData);
}

CPrivateUserFolders::~CPrivateUserFolders()
{
    restoreVariable("XDG_CONFIG_HOME", savedConfig, hadConfig);
    restoreVariable("XDG_DATA_HOME", savedData, hadData);
}

std::string CPrivateUserFolders::presetsFolder() const
{
    return platform::defaultPresetsFolder("Merlow Limiter");
}

#endif

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

CTestLimiter::CTestLimiter() : plugin(std::make_unique<CMerlowLimiter>(quietHost))
{
    plugin->open();
}

CTestLimiter::~CTestLimiter()
{
    // The unique_ptr deletes the plug-in only after this body, so it is closed while it still
    // exists.
    plugin->close();
}

CMerlowEditor& CTestLimiter::editor() const
{
    return *static_cast<CMerlowEditor*>(plugin->getEditor());
}
