// The limiter plug-in in process for the preset tests, with its per-user files (settings and the presets
// folder) inside a temporary tree instead of the user's own.
#pragma once

#include "CommonPluginCode/CMerlowEditor.h"
#include "limiter/CMerlowLimiter.h"
#include "PresetTestSupport.h"

#include <memory>
#include <string>

// Fresh per-user settings and a presets folder inside a temporary tree, for its lifetime.
// POSIX: XDG_CONFIG_HOME and XDG_DATA_HOME point into the tree.
// Windows: the settings live in the registry key of the limiter under the current user, which cannot be
// moved; the key is set aside, emptied but for a PresetPath into the tree, and put back at the end.
class CPrivateUserFolders
{
  public:
    CPrivateUserFolders();
    ~CPrivateUserFolders();
    CPrivateUserFolders(const CPrivateUserFolders&) = delete;
    CPrivateUserFolders& operator=(const CPrivateUserFolders&) = delete;
    const CTempTree& tree() const { return home; }
    // The presets folder the editor uses by default.
    std::string presetsFolder() const;

  private:
    CTempTree home;
#if defined(_WIN32)
    std::string presets;
    std::string savedKey; // where the key was set aside; empty when there was none
#else
    std::string savedConfig, savedData;
    bool hadConfig = false, hadData = false;
#endif
};

// A host that answers only the version question.
VstIntPtr quietHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// The plug-in, opened, with its editor.
struct CTestLimiter
{
    CTestLimiter();
    ~CTestLimiter();
    CMerlowEditor& editor() const;

    std::unique_ptr<CMerlowLimiter> plugin;
};
