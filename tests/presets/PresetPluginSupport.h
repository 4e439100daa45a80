// The limiter plug-in in process for the preset tests, with its per-user files (settings and the presets
// folder) inside a temporary tree instead of the user's own.
#pragma once

#include "CommonPluginCode/CMerlowEditor.h"
#include "limiter/CMerlowLimiter.h"
#include "PresetTestSupport.h"

#include <memory>
#include <string>

// Points XDG_CONFIG_HOME and XDG_DATA_HOME into a temporary tree for its lifetime.
class CPrivateUserFolders
{
  public:
    CPrivateUserFolders();
    ~CPrivateUserFolders();
    const CTempTree& tree() const { return home; }
    // The presets folder the editor uses by default.
    std::string presetsFolder() const;

  private:
    CTempTree home;
    std::string savedConfig, savedData;
    bool hadConfig = false, hadData = false;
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
