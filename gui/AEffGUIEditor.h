// The editor base of a plug-in with a kit frame: the window rectangle, opening into the host's window (or
// headless), idle, keys and wheel, gesture brackets towards the plug-in object, and rendering the editor
// to a PNG file. The one class of the kit that stands on the VST layer: it turns the host's key records
// into the kit's CKeyCode, and is the CEditorInterface of its frame. A derived editor builds its CFrame in
// open and may destroy it in close (setting frame to nullptr); whatever frame is left is destroyed by close
// and by the destructor. All calls arrive on the host's user-interface thread, except setParameter (see CView
// for what may be done from other threads).
#pragma once

#include "gui/CEditorInterface.h"
#include "gui/GuiTypes.h"
#include "vst/AEffEditor.h"
#include "vst/VstAbi.h"

class CFrame;

class AEffGUIEditor : public AEffEditor, public CEditorInterface
{
  public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    // parent: the host's window (an X11 window id as a pointer-sized value, or an HWND), or nullptr to open
    // headless.
    bool open(void* parent) override;
    void close() override;
    bool isOpen() override { return opened; }
    void idle() override;
    // The host's key record as the kit's; a key the kit does not name goes on as its character.
    static CKeyCode kitKey(const VstKeyCode& key);
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // Offers the wheel to the view under the mouse; false if it does not take it.
    bool onWheel(float distance) override;

    // The host (or the plug-in) changed a parameter; derived editors move their controls.
    virtual void setParameter(VstInt32 index, float value);
    // Gesture brackets of a control, forwarded to the plug-in object.
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;
    // Lets tracking loops of the controls take input and redraw.
    virtual void doIdleStuff();

    // Draws the whole frame into its buffer and writes it as a PNG file; false without a frame or when the
    // file cannot be written. Works headless.
    bool renderToPng(const char* path);

    // Asks the host to make its editor window width x height pixels (audioMasterSizeWindow); true when it
    // says it did.
    bool sizeHostWindow(int width, int height);

    CFrame* getFrame() const { return frame; }

  protected:
    CFrame* frame = nullptr;
    ERect rect{};
    bool opened = false;
};
