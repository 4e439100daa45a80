#pragma once

#include "CommonPluginCode/CMerlowSettings.h"
#include "platform/SettingsStore.h"

// The store of the family's per-user settings: the key "SOFTWARE\Vela Plugins\<registry name>" under the
// current user. Owned by the editor object, which calls load from its constructor and save from its
// destructor. Failures are silent by design: a key that cannot be read leaves the values as they are, a key
// that cannot be written loses this instance's changes. User-interface thread; allocates and does file I/O.
class CRegistrySettings
{
  public:
    // The registry value names.
    static constexpr const char* kOverModeValue = "OverMode";
    static constexpr const char* kNoLatencyModeValue = "No Latency Mode";
    static constexpr const char* kShowPresetsPathValue = "Show Presets Path";
    static constexpr const char* kPresetPathValue = "PresetPath";
    static constexpr const char* kBackwardCompatibilityModeValue = "Backward Compatibility Mode";
    static constexpr const char* kEditorScaleValue = "EditorScale";

    explicit CRegistrySettings(const char* registryName);
    virtual ~CRegistrySettings();

    // Reads every stored value over the record's current (default) values; missing or unreadable values
    // keep theirs. The three switches read as 1 for any non-zero number; a relative PresetPath is ignored;
    // "EditorScale" counts only as 100 or 200.
    void load(CMerlowSettings& settings);

    // Writes the five values and "EditorScale" (once it is known), then the derived class's extra values, and
    // stores the key.
    void save(const CMerlowSettings& settings);

    // Hooks called with the key still open, after the values above. Empty here.
    virtual void readExtraValues(CMerlowSettings& settings, platform::CSettingsKey& key);
    virtual void writeExtraValues(const CMerlowSettings& settings, platform::CSettingsKey& key);

    // The key path; empty when the registry name was missing or too long, in which case nothing is read or
    // written.
    const char* keyPath() const { return keyPathText; }

  private:
    char keyPathText[platform::kMaxKeyPathLength + 1] = {};
};
