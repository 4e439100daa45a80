// The plug-in's state kept in files beside a batch job: preset files (the current program, the chunk with
// index 1) and state files (the whole bank, index 0). Loading goes through effSetChunk exactly as a DAW
// restores a project; saving takes effGetChunk and writes it atomically.
#pragma once

#include <string>
#include <vector>

namespace merlow::render
{

class CPluginInstance;

enum class StateKind
{
    preset,
    bank,
};

// Reads the file and hands it to the plug-in; throws CRenderError: kExitFile when the file cannot be read
// or is too large, kExitPlugin when the plug-in keeps no chunks or refuses the data.
void loadStateFile(CPluginInstance& plugin, StateKind kind, const std::string& path);

// The plug-in's chunk of that kind; throws CRenderError (kExitPlugin) when it hands out none.
std::vector<unsigned char> takeState(CPluginInstance& plugin, StateKind kind);

} // namespace merlow::render
