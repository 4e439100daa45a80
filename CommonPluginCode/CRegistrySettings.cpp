/*
 * Moves a settings record to and from one key whose path is formatted once, in the constructor.
 * load and save open the key, go through the base values, hand the still open key to the
 * extra-value hook and then close it. An empty path marks an unusable name, and both return before
 * opening anything. load overwrites a field only when its value was found and accepted, so the
 * caller fills in the defaults first.
 */
#include "CommonPluginCode/CRegistrySettings.h"

#include "platform/SpecialFolders.h"

#include <cstdio>

namespace
{
constexpr const char* kKeyFormat = "SOFTWARE\\Vela Plugins\\%s";

void readSwitch(const platform::CSettingsKey& key, const char* name, int32_t& field)
{
    uint32_t value = 0;
    if (key.queryDword(name, value))
    {
        field = value != 0 ? 1 : 0;
    }
}

uint32_t switchValue(int32_t field)
{
    return field != 0 ? 1u : 0u;
}
} // namespace

CRegistrySettings::CRegistrySettings(const char* registryName)
{
    if (registryName == nullptr)
    {
        return;
    }
    // A name too long for the key text is refused rather than cut: a cut name would be another key.
    const int length = std::snprintf(keyPathText, sizeof keyPathText, kKeyFormat, registryName);
    // snprintf returns the length the whole text needs without its terminator, so a result equal
    // to the buffer size already means a cut text. That cut text is in the buffer by now and has
    // to be cleared.
    if (length < 0 || static_cast<size_t>(length) >= sizeof keyPathText)
    {
        keyPathText[0] = '\0';
    }
}

CRegistrySettings::~CRegistrySettings() = default;

void CRegistrySettings::load(CMerlowSettings& settings)
{
    platform::CSettingsKey key;
    if (keyPathText[0] == '\0' || !key.openForQuery(keyPathText))
    {
        return;
    }
    uint32_t overMode = 0;
    if (key.queryDword(kOverModeValue, overMode))
    {
        // Undoes the cast in save: a mode of -1 is stored as 4294967295 and reads back as -1.
        settings.overMode = static_cast<int32_t>(overMode);
    }
    readSwitch(key, kNoLatencyModeValue, settings.noLatencyMode);
    readSwitch(key, kShowPresetsPathValue, settings.showPresetsPath);
    readSwitch(key, kBackwardCompatibilityModeValue, settings.backwardCompatibilityMode);

    char path[CMerlowSettings::kPresetPathSize];
    // A relative folder would be found from the host's current directory, which belongs to the host and
    // changes with it: such a value keeps the default folder (and is written back as that).
    if (key.querySz(kPresetPathValue, path, sizeof path) && platform::isAbsolutePath(path))
    {
        settings.setPresetPath(path);
    }
    uint32_t scale = 0;
    if (key.queryDword(kEditorScaleValue, scale) && (scale == 100 || scale == 200))
    {
        settings.editorScale = static_cast<int32_t>(scale);
    }
    readExtraValues(settings, key);
    key.close();
}

void CRegistrySettings::save(const CMerlowSettings& settings)
{
    platform::CSettingsKey key;
    if (keyPathText[0] == '\0' || !key.createOrOpen(keyPathText))
    {
        return;
    }
    key.setDword(kOverModeValue, static_cast<uint32_t>(settings.overMode));
    key.setDword(kNoLatencyModeValue, switchValue(settings.noLatencyMode));
    key.setDword(kShowPresetsPathValue, switchValue(settings.showPresetsPath));
    // strnlen stops at the end of the array, so a path that fills it without a terminator is still
    // read within bounds.
    key.setSz(kPresetPathValue, std::string_view(settings.presetPath,
                                                 strnlen(settings.presetPath, sizeof settings.presetPath)));
    key.setDword(kBackwardCompatibilityModeValue, switchValue(settings.backwardCompatibilityMode));
    // Any other scale, such as 0, leaves the number already in the store as it is.
    if (settings.editorScale == 100 || settings.editorScale == 200)
    {
        key.setDword(kEditorScaleValue, static_cast<uint32_t>(settings.editorScale));
    }
    writeExtraValues(settings, key);
    key.close();
}

void CRegistrySettings::readExtraValues(CMerlowSettings&, platform::CSettingsKey&) {}

void CRegistrySettings::writeExtraValues(const CMerlowSettings&, platform::CSettingsKey&) {}
