// The presets folder on first use: created when it does not exist and given the factory presets that come
// with the plug-in. User-interface thread; allocates and writes to the file system.
#pragma once

#include <string>

class CPresetFolder
{
  public:
    // Creates the folder (and its parents) when it does not exist, then copies every ".vpt" file of the
    // factory folder into it. A folder that already exists is left exactly as it is. true when the folder
    // exists afterwards; failures to copy single presets are not reported.
    static bool prepare(const std::string& folder, const std::string& factoryFolder);

    // Where the installed factory presets are: <prefix>/share/merlow/presets beside <prefix>/lib/vst that
    // holds the plug-in library; on Windows the folder kWindowsFactoryFolder beside the DLL. Empty when the
    // library's own path is unknown.
    static std::string factoryFolder();
    static constexpr const char* kWindowsFactoryFolder = "Merlow Limiter Presets";
    // A library that is not installed in lib/vst (the LV2 bundle's UI) names the folder it carries; nullptr
    // restores the default. User-interface thread.
    static void setFactoryFolder(const char* folder);
    // Tests point the factory folder elsewhere (an empty path: no factory presets); nullptr restores the
    // default.
    static void setFactoryFolderForTests(const char* folder);
};
