// Writes the factory presets into a folder through the plug-in's own record writer:
//     merlow_make_factory_presets <folder>
// The plug-in's per-user settings are kept in a temporary tree meanwhile, so the run leaves no trace.
#include "limiter/LimiterParameters.h"
#include "PresetPluginSupport.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <utility>

namespace
{
struct FactoryPreset
{
    const char* name;
    std::initializer_list<std::pair<int, float>> values; // normalised, on top of the table defaults
};

// Input Gain 0.5 is 0 dB and each 1/36 one more dB; Output Gain 1.0 is 0 dB; Dither Mode 1.0 is 16 bits,
// 0.0 is 24 bits; Dither Type 0.25 steps are the five shapes.
const FactoryPreset kPresets[] = {
    {"Transparent",
     {{kInputGain, 0.5f},
      {kAttack, 0.3f},
      {kRelease, 0.55f},
      {kSoftKnee, 0.4f},
      {kEnhance, 0.0f},
      {kAutoGain, 1.0f},
      {kSafeMode, 0.0f}}},
    {"Loud",
     {{kInputGain, 0.667f},
      {kAttack, 0.15f},
      {kRelease, 0.35f},
      {kSoftKnee, 0.3f},
      {kEnhance, 0.35f},
      {kSafeMode, 1.0f}}},
    {"Broadcast Safe",
     {{kInputGain, 0.583f},
      {kRelease, 0.5f},
      {kSoftKnee, 0.5f},
      {kOutputGain, 0.97f},
      {kMeterMode, 1.0f},
      {kAutoComp, 1.0f},
      {kSafeMode, 1.0f}}},
    {"16-bit Master",
     {{kInputGain, 0.556f},
      {kRelease, 0.45f},
      {kDitherMode, 1.0f},
      {kDitherType, 0.5f},
      {kDitherDepth, 1.0f}}},
    {"24-bit Master", {{kInputGain, 0.556f}, {kRelease, 0.45f}, {kDitherMode, 0.0f}, {kDitherType, 0.0f}}},
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    CPrivateUserFolders users;
    CTestLimiter limiter;
    CMerlowLimiter& plugin = *limiter.plugin;
    for (const FactoryPreset& preset : kPresets)
    {
        for (int i = 0; i < kLimiterParameterCount; ++i)
            plugin.setParameter(i, kLimiterParameterTable[i].defaultValue);
        for (const auto& [index, value] : preset.values)
            plugin.setParameter(index, value);
        const std::string path = (folder / (std::string(preset.name) + ".vpt")).string();
        char text[CMerlowAudioEffectX::kErrorTextSize] = {};
        if (!plugin.savePresetFile(path.c_str(), text))
        {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), text);
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
