// The Turtle files of the bundle MerlowLimiter.lv2, written at build time from the port tables (Lv2Ports.h)
// and from what the plug-in object itself says: the host texts that label the entries of toggles and
// enumerations, and the values of the factory presets as the object loads them. Build-time tool code.
#pragma once

#include "lv2/Lv2Ports.h"

#include <ostream>
#include <string>
#include <vector>

namespace merlow::lv2
{

// What the description takes from the plug-in object.
struct CTurtleSource
{
    // entryLabels[parameter][k]: the host text of entry k of a toggle or enumeration (empty for numbers).
    std::vector<std::vector<std::string>> entryLabels;

    struct CPreset
    {
        std::string name;                 // the preset file's base name
        std::vector<float> displayValues; // one per control port, in parameter order
    };
    std::vector<CPreset> presets;

    std::string dspBinary = "MerlowLimiter.so";
    std::string uiBinary = "MerlowLimiterUI.so";
};

// manifest.ttl: the two plug-ins, their UI and the presets, each pointing at the file that describes it.
void writeManifest(std::ostream& out, const CTurtleSource& source);
// MerlowLimiter.ttl: both plug-ins with all their ports.
void writePlugins(std::ostream& out, const CTurtleSource& source);
// presets.ttl: the factory presets as port values, for both plug-ins.
void writePresets(std::ostream& out, const CTurtleSource& source);

// The URI of the preset of that name (letters and digits kept, the rest made dashes, lower case).
std::string presetUri(const std::string& name);

} // namespace merlow::lv2
