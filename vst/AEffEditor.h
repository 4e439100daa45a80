// The editor side of a plug-in as the host drives it: rectangle, open into a parent window, close, idle and
// keys. The plug-in object owns its editor; the host reaches it only through the dispatcher of AudioEffect.
// All calls arrive on the host's user-interface thread.
#pragma once

#include "vst/VstAbi.h"

class AudioEffect;

class AEffEditor
{
  public:
    explicit AEffEditor(AudioEffect* aEffect = nullptr) : effect(aEffect) {}
    virtual ~AEffEditor() = default;

    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // parent: the host's window (X11 window id as a pointer-sized value on Linux, HWND on Windows).
    virtual bool open(void* parent)
    {
        systemWindow = parent;
        return true;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*key*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }

    AudioEffect* getEffect() const { return effect; }

    // Gesture brackets of a parameter drag, forwarded to the plug-in object (defined in AudioEffect.cpp).
    void beginEditOnEffect(VstInt32 index);
    void endEditOnEffect(VstInt32 index);

  protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
