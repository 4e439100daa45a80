// Writes the factory presets into a folder through the plug-in's own record writer:
//     merlow_make_factory_presets presets
// The suite merlow_factory_preset_tests checks that the files in presets/ are what this writes, and that
// each keeps the promise of its name.
// The plug-in's per-user settings are kept in a temporary tree meanwhile, so the run leaves no trace.
#include "limiter/LimiterParameters.h"
#include "PresetPluginSupport.h"

#include <cmath>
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

// Input Gain is linear from -18 to +18 dB; Output Gain follows the ease-out curve from -18 to 0 dB, so that
// its normalised value for a level is 1 - sqrt(-dB / 18) (0.97 would be -0.016 dB, not -0.5).
constexpr float inputGainAt(double db)
{
    return float(0.5 + db / 36.0);
}
float outputGainAt(double db)
{
    return float(1.0 - std::sqrt(-db / 18.0));
}
// Dither Mode 1.0 is 16 bits, 0.0 is 24 bits; Dither Type steps by 0.25 through the five shapes.
constexpr float k16Bits = 1.0f;
constexpr float k24Bits = 0.0f;

// What each name promises, and how it keeps it (the factory preset suite measures every one):
// - Transparent: no shaping at all (Safe Mode and Enhance off), the fastest attack, a gentle knee, and the
//   output half a decibel down, so that what the look-ahead lets past stays under full scale.
// - Loud: +6 dB into the limiter with Enhance and the Safe Mode shaper.
// - Broadcast Safe: true peaks at most -1 dBTP: the output 2 dB down, the reconstruction meter, and Auto
//   Comp as the last guard against inter-sample overs.
// - 16-bit Master and 24-bit Master: dither to their word length.
const FactoryPreset kPresets[] = {
    {"Transparent",
     {{kInputGain, inputGainAt(0.0)},
      {kAttack, 0.0f},
      {kRelease, 0.55f},
      {kSoftKnee, 0.4f},
      {kEnhance, 0.0f},
      {kOutputGain, outputGainAt(-0.5)},
      {kAutoGain, 1.0f},
      {kSafeMode, 0.0f}}},
    {"Loud",
     {{kInputGain, inputGainAt(6.0)},
      {kAttack, 0.15f},
      {kRelease, 0.35f},
      {kSoftKnee, 0.3f},
      {kEnhance, 0.35f},
      {kSafeMode, 1.0f}}},
    {"Broadcast Safe",
     {{kInputGain, inputGainAt(3.0)},
      {kRelease, 0.5f},
      {kSoftKnee, 0.5f},
      {kOutputGain, outputGainAt(-3.5)},
      {kMeterMode, 1.0f},
      {kAutoComp, 1.0f},
      {kSafeMode, 1.0f}}},
    {"16-bit Master",
     {{kInputGain, inputGainAt(2.0)},
      {kRelease, 0.45f},
      {kDitherMode, k16Bits},
      {kDitherType, 0.5f},
      {kDitherDepth, 1.0f}}},
    {"24-bit Master",
     {{kInputGain, inputGainAt(2.0)}, {kRelease, 0.45f}, {kDitherMode, k24Bits}, {kDitherType, 0.0f}}},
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
