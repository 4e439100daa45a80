#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The per-user options of the plug-in family, kept by the editor object for the plug-in's whole life. Read
// once when the editor object is constructed and written back when it is destroyed (CRegistrySettings).
// Fields are used on the user-interface thread only.
struct CMerlowSettings
{
    static constexpr std::size_t kPresetPathSize = 260;

    int32_t overMode = 0; // clip-light hold: 0 none, 1 two seconds, 2 five seconds, 3 (stored only) forever
    int32_t noLatencyMode = 0;             // 0 or 1
    char presetPath[kPresetPathSize] = {}; // the presets folder, always terminated
    int32_t showPresetsPath = 1;           // 0 or 1: preset names shown with their folder path
    int32_t backwardCompatibilityMode = 0; // 0 or 1
    // Editor size in percent, 100 or 200; 0 until chosen or found from the screen on first use (and then not
    // stored).
    int32_t editorScale = 0;

    // Copies a path into presetPath, cutting it to the 259 characters the field holds.
    void setPresetPath(const char* path)
    {
        const std::size_t length = path != nullptr ? strnlen(path, kPresetPathSize - 1) : 0;
        std::memcpy(presetPath, path != nullptr ? path : "", length);
        presetPath[length] = '\0';
    }
};
