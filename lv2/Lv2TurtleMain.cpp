// merlow-lv2-ttl OUTPUT-FOLDER [PRESET.vpt ...]: writes manifest.ttl, MerlowLimiter.ttl and presets.ttl of
// the LV2 bundle. The labels of toggles and enumerations are the plug-in object's own host texts, and each
// preset is loaded by the object from its file, so the description says what the plug-in does. Build-time
// tool.
#include "limiter/CMerlowLimiter.h"
#include "limiter/LimiterParameters.h"
#include "lv2/CLv2HostBridge.h"
#include "lv2/Lv2Turtle.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace
{
using namespace merlow::lv2;

// Puts the object through each entry and reads back its display text, so a toggle gives two
// labels. The parameter changes on the way and is left at the table's default.
std::vector<std::string> entryLabels(CMerlowLimiter& effect, int parameter)
{
    std::vector<std::string> labels;
    const CControlPort& port = controlPort(parameter);
    if (port.kind == EControlKind::kContinuous)
        return labels;
    for (int k = 0; k < port.entries; ++k)
    {
        effect.setParameter(parameter, toNormalised(parameter, static_cast<float>(k)));
        char text[256] = {};
        effect.getParameterDisplay(parameter, text);
        labels.emplace_back(text);
    }
    effect.setParameter(parameter, kLimiterParameterTable[parameter].defaultValue);
    return labels;
}

bool writeFile(const std::filesystem::path& path, void (*write)(std::ostream&, const CTurtleSource&),
               const CTurtleSource& source)
{
    std::ofstream out(path);
    write(out, source);
    // Closing flushes the last buffered text, so the test after it also catches a failure that
    // shows only then, such as a full disk.
    out.close();
    if (!out)
        std::cerr << "merlow-lv2-ttl: cannot write " << path << '\n';
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: merlow-lv2-ttl OUTPUT-FOLDER [PRESET.vpt ...]\n";
        return 2;
    }
    // Declared before the effect, so it is destroyed later and outlives the object attached to it.
    CLv2HostBridge bridge(2);
    auto effect = std::make_unique<CMerlowLimiter>(&CLv2HostBridge::callback);
    bridge.attach(*effect);
    effect->open();

    CTurtleSource source;
    for (int p = 0; p < kControlCount; ++p)
        source.entryLabels.push_back(entryLabels(*effect, p));

    for (int i = 2; i < argc; ++i)
    {
        char error[CMerlowAudioEffectX::kErrorTextSize] = {};
        // A preset that fails to load ends the tool with 1 before any output file is written.
        if (!effect->loadPresetFile(argv[i], error))
        {
            std::cerr << "merlow-lv2-ttl: " << argv[i] << ": " << error << '\n';
            return 1;
        }
        CTurtleSource::CPreset preset;
        // Folder and extension are dropped: presets/Warm.vpt becomes Warm, which serves as the
        // label and as the source of the preset's URI.
        preset.name = std::filesystem::path(argv[i]).stem().string();
        // getParameter gives normalised values, while a preset needs what the ports carry.
        for (int p = 0; p < kControlCount; ++p)
            preset.displayValues.push_back(toDisplay(p, effect->getParameter(p)));
        source.presets.push_back(preset);
    }
    effect->close();

    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // Stops at the first file that fails, so the later ones are then not written.
    const bool ok = writeFile(folder / "manifest.ttl", writeManifest, source) &&
                    writeFile(folder / "MerlowLimiter.ttl", writePlugins, source) &&
                    writeFile(folder / "presets.ttl", writePresets, source);
    return ok ? 0 : 1;
}
