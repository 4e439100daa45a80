#include "PresetPluginSupport.h"

#include "platform/SpecialFolders.h"

#include <cstdlib>

namespace
{
void setVariable(const char* name, const std::string& value, std::string& saved, bool& had)
{
    if (const char* old = std::getenv(name))
    {
        saved = old;
        had = true;
    }
    setenv(name, value.c_str(), 1);
}

void restoreVariable(const char* name, const std::string& saved, bool had)
{
    if (had)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}
} // namespace

CPrivateUserFolders::CPrivateUserFolders()
{
    setVariable("XDG_CONFIG_HOME", home.path("config"), savedConfig, hadConfig);
    setVariable("XDG_DATA_HOME", home.path("data"), savedData, hadData);
}

CPrivateUserFolders::~CPrivateUserFolders()
{
    restoreVariable("XDG_CONFIG_HOME", savedConfig, hadConfig);
    restoreVariable("XDG_DATA_HOME", savedData, hadData);
}

std::string CPrivateUserFolders::presetsFolder() const
{
    return platform::defaultPresetsFolder("Merlow Limiter");
}

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

CTestLimiter::CTestLimiter() : plugin(std::make_unique<CMerlowLimiter>(quietHost))
{
    plugin->open();
}

CTestLimiter::~CTestLimiter()
{
    plugin->close();
}

CMerlowEditor& CTestLimiter::editor() const
{
    return *static_cast<CMerlowEditor*>(plugin->getEditor());
}
