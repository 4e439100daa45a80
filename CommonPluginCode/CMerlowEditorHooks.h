// What the plug-in object tells its editor. The editor object lives as long as the plug-in object; its window
// may be closed, in which case these calls only record their argument. Called on the user-interface thread,
// except setParameter, which follows whichever thread sets the parameter.
#pragma once

#include "vst/VstAbi.h"

class CMerlowEditorHooks
{
  public:
    virtual ~CMerlowEditorHooks() = default;

    virtual void setEffectReady(bool ready) = 0;
    virtual void setEffectSuspended(bool suspended) = 0;
    virtual void setEffectBypassed(bool bypassed) = 0;
    virtual void setChannelLayout(int channels) = 0;
    virtual void setReconControlsHidden(bool hidden) = 0;
    virtual void setParameter(VstInt32 index, float value) = 0;

    // The current program changed by program selection, a restored chunk, a loaded record or an A/B swap: the
    // preset bar (when the window is open) shows the name, and clears the active slot's modified mark when
    // asked.
    virtual void showProgramInPresetBar(const char* programName, bool clearModifiedMark) = 0;

    // Draws the editor window (opening it off-screen if it is not open) into a PNG file; our command-line
    // host asks for it after a render. scalePercent 100 or 200 draws a window opened for the picture at that
    // size, anything else at the editor's own.
    virtual bool renderEditorPng(const char* /*path*/, int /*scalePercent*/ = 0) { return false; }
};
