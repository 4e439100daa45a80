// The family's common editor: window handling, the options menu and the preset bar, the per-user settings,
// the mono/stereo layout switch, the timing of meter updates and the helpers that create parameter controls.
// A plug-in's editor derives from it, builds its controls in open and moves them in setParameter.
//
// Threads: everything here runs on the host's user-interface thread. What the plug-in object has to say
// (parameters, run state, channel layout, program name, ...) arrives through its pending record
// (CEditorNotifier), which applyPendingNotifications takes: at every idle call and when the window opens, and
// at once when the news itself comes from the user-interface thread. So no control, frame or meter read is
// ever touched from another thread.
#pragma once

#include "CommonPluginCode/CMerlowEditorHooks.h"
#include "CommonPluginCode/CMerlowSettings.h"
#include "gui/AEffGUIEditor.h"
#include "gui/CControl.h"

#include <cstdint>
#include <memory>

class CBitmap;
class CModalPanelDialogs;
class CMerlowAudioEffectX;
class COptionsMenu;
class CPresetBar;
class CRegistrySettings;
class CStateButton;
class CValueDisplay;

class CMerlowEditor : public AEffGUIEditor, public CControlListener, public CMerlowEditorHooks
{
  public:
    static constexpr int kLayoutGroups = 4;
    static constexpr int kLayoutSlots = 8;
    // Layout groups: moved between layouts (group 1, index 0), shown only in stereo (2), moved (3), shown
    // only in stereo (4).
    enum LayoutGroup
    {
        kMovedGroup = 0,
        kStereoGroup = 1,
        kMovedLightGroup = 2,
        kStereoLightGroup = 3
    };
    static constexpr uint32_t kMeterUpdateIntervalMs = 40;
    // Tags of the input clip lights, and of the options menu.
    static constexpr long kLeftClipLightTag = 23;
    static constexpr long kRightClipLightTag = 24;
    static constexpr long kOptionsMenuTag = 15;

    // effect: the plug-in object, which owns the editor. productName must outlive the editor.
    CMerlowEditor(CMerlowAudioEffectX* effect, const char* productName);
    ~CMerlowEditor() override;

    // Steps common to every family editor: stores the window, creates the frame on the stereo background.
    // A derived open calls it first and finishOpen last. Returns false if the frame cannot be made. While
    // the window is open, messages that the system cannot show on this thread appear in it.
    bool open(void* parent) override;
    // Hands the preset bar's state to the plug-in and destroys the bar, the frame and every control.
    void close() override;
    // The plug-in's pending record, kit idle (redraws), the plug-in's pending error.
    void idle() override;
    bool isWindowOpen() const { return windowOpen; }

    // CMerlowEditorHooks.
    void applyPendingNotifications() override;
    // Opens headless if the window is closed, idles once so meters and controls show the current state,
    // writes the picture and closes again if it opened for this. A window opened for the picture keeps the
    // meter readings waiting since they were last read (the end of a render) and shows them at once.
    bool renderEditorPng(const char* path, int scalePercent = 0) override;

    // The editor's size. getRect answers the background's size at the scale the next open uses (the open
    // window's while one is open): 511 x 337 at 100 %, 1022 x 674 at 200 %.
    bool getRect(ERect** rect) override;
    // 100 or 200: the "EditorScale" setting, or on first use what the screen asks for (systemScalePercent),
    // which remember stores as the setting.
    int editorScalePercent(bool remember);
    // The open window's scale (1 or 2), 0 while closed.
    int getWindowScale() const { return windowScale; }
    // The options menu's choice of size: stored as the setting; an open window takes it on the next idle if
    // the host resizes its window (audioMasterSizeWindow), else at the next open.
    void chooseEditorScale(int percent);

    // Gesture brackets of the controls, passed on to the plug-in only for parameter tags (the preset bar's
    // buttons bracket their clicks too, under tags no host knows).
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;

    // What the pending record applies. Each stores its argument while the window is closed and shows it
    // while it is open.
    virtual void setEffectReady(bool state);
    virtual void setEffectBypassed(bool state);
    virtual void setEffectSuspended(bool state);
    virtual void setChannelLayout(int channels);
    virtual void setReconControlsHidden(bool /*hidden*/) {}
    // Moves the controls of one parameter to its current value; nothing while the window is closed.
    virtual void setParameter(VstInt32 index, float value);
    // The current program changed: the preset bar (when the window is open) shows the name, and clears the
    // active slot's modified mark when asked.
    virtual void showProgramInPresetBar(const char* programName, bool clearModifiedMark);

    // CControlListener: every control of the window reports here.
    void valueChanged(CDrawContext* context, CControl* control) override;

    // Family operations.
    virtual void layoutChanged(int /*channels*/) {}
    virtual void createOptionsMenu(const CRect& size, CControlListener* listener, long tag,
                                   CBitmap* aboutBitmap, const char* version, int aboutPlacement);
    virtual void optionsMenuChanged(CControl* control);
    virtual void createPresetBar(CBitmap* faceBitmap, CBitmap* minusBitmap, CBitmap* plusBitmap,
                                 CBitmap* narrowFaceBitmap);
    virtual void closePresetBar();
    // After the clip-light hold option changed.
    virtual void applyHoldSetting() {}
    virtual CStateButton* makeOnOffButton(CFrame* frame, const CRect& size, long index, CBitmap* bitmap);
    virtual CValueDisplay* makeValueDisplay(CFrame* frame, const CRect& size, long index);
    // Creates the settings store and reads the settings.
    virtual void createSettings() {}

    // True at most every 40 ms, and only after new audio, except that after 1.28 s without audio the meters
    // are refreshed (and fall) every 40 ms; true once at once after requestMeterUpdate. Reads
    // platform::tickCountMs.
    bool isMeterUpdateDue();
    void requestMeterUpdate() { meterUpdateRequested = true; }
    // The meters' decay factor: 25 / (blocks per second) below 20 blocks a second, else 1.
    float meterDecayFactor() const;

    int getChannelLayout() const { return channelLayout; }
    CBitmap* getBackground() const { return background; }
    CMerlowSettings& getSettings() { return settings; }
    const char* getProductName() const { return productName; }
    bool isReady() const { return ready; }
    bool isBypassed() const { return bypassed; }
    bool isSuspended() const { return suspended; }
    COptionsMenu* getOptionsMenu() const { return optionsMenu; }
    CPresetBar* getPresetBar() const { return presetBar; }
    CMerlowAudioEffectX* getPlugin() const { return plugin; }

  protected:
    // Marks the window open and applies the channel layout recorded while it was closed.
    void finishOpen();
    // Puts a control into a layout slot; for groups 1 and 3 also its mono and stereo rectangles.
    void setLayoutSlot(int group, int slot, CControl* control, const CRect& mono = CRect(),
                       const CRect& stereo = CRect());
    CControl* layoutSlot(int group, int slot) const { return layout[group][slot]; }
    // Takes a control off the frame without destroying it (the editor then owns it), or puts it back.
    void detachControl(CControl* control);
    void attachControl(CControl* control);
    // Destroys a control that is off the frame; one on the frame is left to the frame.
    void destroyIfDetached(CControl* control);

    CMerlowAudioEffectX* plugin;
    COptionsMenu* optionsMenu = nullptr;
    CPresetBar* presetBar = nullptr;
    CMerlowSettings settings;
    CRegistrySettings* settingsStore = nullptr;
    CBitmap* stereoBackground = nullptr;
    CBitmap* monoBackground = nullptr;
    CBitmap* background = nullptr;
    bool ready = true, bypassed = false, suspended = false;
    const char* productName;
    int channelLayout = 2;
    bool windowOpen = false;
    bool forcedUpdate = false;
    bool meterUpdateRequested = false;
    // The window is open only for renderEditorPng: the readings waiting are to be shown, not discarded.
    bool openForPicture = false;
    int pictureScale = 0; // the scale asked for a window opened for a picture, 0 for the editor's own
    int windowScale = 0;
    bool rescalePending = false;
    ERect scaledRect{};
    uint32_t lastMeterUpdate = 0;

    // Destroys the frame and the controls off it without a word to the plug-in object (which may already be
    // gone when the editor is destroyed with an open window).
    void destroyWindow();

  private:
    // Reopens the window at the chosen scale if the host resizes its window.
    void applyScaleChange();

    std::unique_ptr<CModalPanelDialogs> windowDialogs; // installed while the window is open
    CControl* layout[kLayoutGroups][kLayoutSlots] = {};
    CRect monoRects[kLayoutGroups][kLayoutSlots];
    CRect stereoRects[kLayoutGroups][kLayoutSlots];
};
