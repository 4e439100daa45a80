/*
 * Forwards the preset bar's requests to the plug-in object, and does nothing or reports failure
 * when the link holds none.
 */
#include "CommonPluginCode/CPresetBarLink.h"

#include "CommonPluginCode/CMerlowAudioEffectX.h"
#include "CommonPluginCode/CMerlowProgram.h"

#include <cstring>

void CPresetBarLink::getProgramName(char* name)
{
    // Terminated first, so the caller reads an empty name when there is no plug-in.
    name[0] = '\0';
    if (effect != nullptr)
        effect->getProgramName(name);
}

void CPresetBarLink::setProgramName(const char* name)
{
    if (effect == nullptr)
        return;
    // The VST call takes a writable text; hand it a copy cut to the program's name field.
    char copy[CMerlowProgram::kNameSize] = {};
    // One byte less than the zeroed buffer, so a name that fills it still ends in a null.
    std::strncpy(copy, name, sizeof copy - 1);
    effect->setProgramName(copy);
}

bool CPresetBarLink::loadPresetFile(const char* path, char* errorText)
{
    // Without a plug-in errorText stays untouched, so the caller must pass it initialised.
    return effect != nullptr && effect->loadPresetFile(path, errorText);
}

bool CPresetBarLink::savePresetFile(const char* path, char* errorText)
{
    return effect != nullptr && effect->savePresetFile(path, errorText);
}

void CPresetBarLink::deletePresetFile(const char* path)
{
    if (effect != nullptr)
        effect->deletePresetFile(path);
}

void CPresetBarLink::swapAB()
{
    if (effect != nullptr)
        effect->swapAB();
}

void CPresetBarLink::copyToOther()
{
    if (effect != nullptr)
        effect->copyToOther();
}

CCompareMarks& CPresetBarLink::compareMarks()
{
    return effect != nullptr ? effect->sharedCompareMarks() : ownMarks;
}
