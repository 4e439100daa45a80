// The editor as an LV2 X11 UI: the limiter's own editor, opened in a window of ours inside the host's parent
// window, on a plug-in object of the UI's own (CLv2UiModel) that the host's port events keep up to date. What
// the user changes leaves as port writes in display units, with the host's touch brackets around a drag;
// the meters come in through the meter ports, the current program's name both ways through the message ports
// (when the host maps URIDs). Nothing is shared with the DSP instance.
//
// All calls on the host's user-interface thread.
#pragma once

#include "lv2/CLv2HostBridge.h"
#include "lv2/CLv2UiModel.h"
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"

#include <lv2/ui/ui.h>

#include <memory>
#include <string>

namespace merlow::lv2
{

class CLv2Ui : public CLv2HostBridge
{
  public:
    // Throws when the editor cannot be opened (no parent window, no X display).
    CLv2Ui(const char* pluginUri, const char* bundlePath, LV2UI_Write_Function writeFunction,
           LV2UI_Controller hostController, const LV2_Feature* const* features);
    ~CLv2Ui() override;

    // The window the host embeds: an X11 window id.
    LV2UI_Widget widget() const;
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Delivers input and redraws; 0 while the editor is open.
    int idle();

  protected:
    void automate(int index, float value) override;
    void beginEdit(int index) override;
    void endEdit(int index) override;
    bool sizeWindow(int width, int height) override;

  private:
    void touchParameter(int index, bool grabbed);
    // Tells the DSP the program's name when the editor changed it (a preset file loaded or saved).
    void sendProgramName();

    CPortLayout layout;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    LV2UI_Resize* resize = nullptr;
    LV2UI_Touch* touch = nullptr;

    CMessages messages;
    char shownName[kNameField] = {}; // the name both sides last agreed on
    CMeterFields meterFields;
    std::unique_ptr<CLv2UiModel> model;
    // The object tells its host of every value it applies while it starts; only what happens after that is
    // the user's.
    bool forwarding = false;

    struct CWindow;
    std::unique_ptr<CWindow> window;
};

} // namespace merlow::lv2
