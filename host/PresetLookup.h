// Where --preset NAME finds its file: a preset of that name (without ".vpt") in the user's preset library,
// the folder the plug-in's preset bar shows (as the plug-in's settings file names it, by default the
// per-user data folder), then in the factory presets installed beside the plug-in and beside this program;
// else NAME is taken as the path of a file. Reads the environment and the file system.
#pragma once

#include <string>
#include <vector>

namespace merlow::render
{

// The folders searched, in order; folders that do not exist are left out.
std::vector<std::string> presetFolders(const std::string& pluginLibrary, const std::string& programFolder);

// The file for NAME: the first preset listed under it, depth first in the preset bar's order, the exact
// name before one that differs in case only. A name that ends in ".vpt" or holds a '/' is a path and is
// returned as it is; a name found in none of the folders is returned as it is too.
std::string findPresetFile(const std::string& name, const std::vector<std::string>& folders);

// The preset names of the folders, for a message when a name is not found.
std::vector<std::string> presetNames(const std::vector<std::string>& folders);

// The user's preset folder as the plug-in's settings file names it, else its default.
std::string userPresetFolder();

} // namespace merlow::render
