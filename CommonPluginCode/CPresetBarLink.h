// The preset bar's way to the plug-in object: the seven operations the bar needs and the compare marks, no
// more. Virtual so that a test can stand in for the plug-in. File operations take a full path and a buffer of
// CMerlowAudioEffectX::kErrorTextSize characters for the error text. User-interface thread only.
#pragma once

#include "CommonPluginCode/CCompareMarks.h"

class CMerlowAudioEffectX;

class CPresetBarLink
{
  public:
    static constexpr int kErrorTextSize = 256;

    explicit CPresetBarLink(CMerlowAudioEffectX* aEffect) : effect(aEffect) {}
    virtual ~CPresetBarLink() = default;

    // name has room for 24 characters.
    virtual void getProgramName(char* name);
    virtual void setProgramName(const char* name);
    virtual bool loadPresetFile(const char* path, char* errorText);
    virtual bool savePresetFile(const char* path, char* errorText);
    virtual void deletePresetFile(const char* path);
    virtual void swapAB();
    virtual void copyToOther();
    // The A/B compare marks the bar shows and changes: the plug-in's own, or the link's when there is none.
    virtual CCompareMarks& compareMarks();

  protected:
    CMerlowAudioEffectX* effect; // owned by the host; outlives the bar
    CCompareMarks ownMarks;
};
