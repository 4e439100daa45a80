/*
 * Runs a plug-in's window: it builds and tears down the frame, carries plug-in state into the
 * controls and carries control moves back to the parameters. State comes in through the notifier's
 * pending record, taken in open and at each idle, and is handed to the setters. Input leaves
 * through valueChanged. While windowOpen is false the run-state and layout setters only record, so
 * a derived open has to end with finishOpen, which replays the layout. Closing, rescaling and
 * destruction all end in destroyWindow, which can be called repeatedly.
 */
#include "CommonPluginCode/CMerlowEditor.h"

#include "CommonPluginCode/CMerlowAudioEffectX.h"
#include "CommonPluginCode/COptionsMenu.h"
#include "CommonPluginCode/CPresetBar.h"
#include "CommonPluginCode/CRegistrySettings.h"
#include "controls/CClipLight.h"
#include "controls/CStateButton.h"
#include "controls/CValueDisplay.h"
#include "gui/CFrame.h"
#include "gui/CModalPanel.h"
#include "gui/CPlatformWindow.h"
#include "platform/Clock.h"
#include "platform/SpecialFolders.h"

namespace
{
constexpr CColor kDisplayText{255, 255, 0, 255};
// After this many intervals without audio the meters are refreshed anyway, so they fall to rest.
constexpr uint32_t kForcedUpdateIntervals = 32;
// Below this many blocks a second the meters fall faster per update.
constexpr float kSlowBlockRate = 20.f;
} // namespace

CMerlowEditor::CMerlowEditor(CMerlowAudioEffectX* aEffect, const char* aProductName)
    : AEffGUIEditor(aEffect), plugin(aEffect), productName(aProductName)
{
    plugin->getEditorNotifier().setUserInterfaceThread();
    settings.setPresetPath(platform::defaultPresetsFolder(aProductName).c_str());
}

// The store exists only if a derived createSettings made one; without it the settings are not
// saved. Saving happens here and not in close, so closing and reopening the window writes nothing.
CMerlowEditor::~CMerlowEditor()
{
    destroyWindow();
    if (settingsStore)
    {
        settingsStore->save(settings);
        delete settingsStore;
        settingsStore = nullptr;
    }
}

bool CMerlowEditor::open(void* parent)
{
    // A second open without a close would otherwise overwrite the frame pointer and lose the old
    // window.
    if (frame)
        close();
    AEffGUIEditor::open(parent);
    // The thread that opens the window is the one it lives on. The state recorded so far comes first; the
    // controls then show every parameter as it is.
    plugin->getEditorNotifier().setUserInterfaceThread();
    // windowOpen is still false here, so run state and channel layout are only stored. The
    // controls they would touch do not exist until the derived open has built them.
    applyPendingNotifications();
    background = stereoBackground;
    // A window into a host's own is the editor's first use as much as a size query is.
    const int scale = pictureScale > 0 ? pictureScale : editorScalePercent(parent != nullptr) / 100;
    // The frame gets the unscaled rectangle and the factor separately, so control coordinates stay
    // the same at either size.
    frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parent, this, scale);
    windowScale = frame->getScale();
    frame->setBackground(background);
    windowDialogs = std::make_unique<CModalPanelDialogs>(frame);
    platform::installWindowDialogs(windowDialogs.get());
    return true;
}

bool CMerlowEditor::getRect(ERect** r)
{
    // The caller receives a pointer to a member, so the answer lasts as long as the editor but is
    // overwritten by the next call.
    if (!r)
        return false;
    const int scale = frame && windowScale > 0 ? windowScale : editorScalePercent(true) / 100;
    scaledRect = rect;
    scaledRect.bottom = int16_t(rect.bottom * scale);
    scaledRect.right = int16_t(rect.right * scale);
    *r = &scaledRect;
    return true;
}

int CMerlowEditor::editorScalePercent(bool remember)
{
    // Any other stored value counts as not chosen. The system's percentage is then reduced to two
    // steps: 150 gives 100, and 250 gives 200. A window opened for a picture has no parent and
    // passes remember as false, so it does not settle the user's setting.
    if (settings.editorScale == 100 || settings.editorScale == 200)
        return settings.editorScale;
    const int found = systemScalePercent() >= 200 ? 200 : 100;
    if (remember)
        settings.editorScale = found;
    return found;
}

void CMerlowEditor::chooseEditorScale(int percent)
{
    if (percent != 100 && percent != 200)
        return;
    settings.editorScale = percent;
    // Choosing 200 and then 100 before the next idle leaves the flag set, but applyScaleChange
    // then finds the scale unchanged and does nothing.
    if (frame && percent / 100 != windowScale)
        rescalePending = true;
}

void CMerlowEditor::applyScaleChange()
{
    // Cleared before anything can return, so a host that refuses the new size is asked once and
    // not again at every idle.
    rescalePending = false;
    const int scale = editorScalePercent(false) / 100;
    if (!frame || !windowOpen || scale == windowScale)
        return;
    if (!sizeHostWindow(rect.right * scale, rect.bottom * scale))
        return; // the next open takes the new size
    // Copied before close, so reopening does not depend on what close leaves in the member. The
    // virtual open then runs the derived class's version, which rebuilds its controls.
    void* parent = systemWindow;
    close();
    open(parent);
}

void CMerlowEditor::finishOpen()
{
    // The controls have just been built for stereo, so the recorded layout is set aside and 2 put
    // in its place. A remembered 1 then differs and runs the whole switch, while a remembered 2
    // returns early. windowOpen must be true first, or setChannelLayout would only store the
    // number.
    windowOpen = true;
    const int remembered = channelLayout;
    channelLayout = 2;
    setChannelLayout(remembered);
}

void CMerlowEditor::close()
{
    // Cleared first, so notifications applied during the teardown are stored and not sent to
    // controls about to go. The preset bar is closed while the frame still exists.
    windowOpen = false;
    if (frame)
        closePresetBar();
    destroyWindow();
    AEffGUIEditor::close();
}

void CMerlowEditor::destroyWindow()
{
    // The dialogs hold the frame, so they are withdrawn and destroyed before it. Detached controls
    // are also released before the frame, because destroyIfDetached has to ask the frame which
    // controls are its children.
    if (windowDialogs)
        platform::withdrawWindowDialogs(windowDialogs.get());
    windowDialogs.reset();
    if (frame)
    {
        // Normally gone with close; a bar left by an editor destroyed open takes its controls off the frame.
        delete presetBar;
        presetBar = nullptr;
        // The stereo-only controls are off the frame in mono; the editor holds them then.
        for (int group : {kStereoGroup, kStereoLightGroup})
            for (CControl* control : layout[group])
                destroyIfDetached(control);
        frame->forget();
        frame = nullptr;
    }
    // The controls are gone by now; a slot left filled would be a dangling pointer for the next
    // layout switch.
    for (auto& group : layout)
        for (CControl*& control : group)
            control = nullptr;
    windowOpen = false;
    windowScale = 0;
    rescalePending = false;
    optionsMenu = nullptr;
}

void CMerlowEditor::idle()
{
    applyPendingNotifications();
    AEffGUIEditor::idle();
    // A report from this editor's idle belongs in this editor's window, whichever opened last.
    const platform::CScopedWindowDialogs dialogsHere(windowDialogs.get());
    plugin->reportPendingError();
    // A size chosen in the options menu: the menu's handler has returned, so the window may go now.
    if (rescalePending)
        applyScaleChange();
}

void CMerlowEditor::applyPendingNotifications()
{
    const CEditorNotifier::CPending pending = plugin->getEditorNotifier().take();
    if (pending.changes & CEditorNotifier::kRunState)
    {
        // One update of the options menu for all three flags.
        ready = pending.ready;
        bypassed = pending.bypassed;
        suspended = pending.suspended;
        if (windowOpen && optionsMenu)
            optionsMenu->setRunState(ready, bypassed, suspended);
    }
    if (pending.changes & CEditorNotifier::kChannelLayout)
        setChannelLayout(pending.channels);
    if (pending.changes & CEditorNotifier::kReconControls)
        setReconControlsHidden(pending.reconControlsHidden);
    // Each bit of the 64-bit mask stands for one parameter index, and the one is widened before
    // the shift because an int could not reach bits above 31. The value is read from the plug-in
    // now, so several changes since the last take end in one update with the latest value.
    for (int index = 0; index < CEditorNotifier::kMaxParameters; ++index)
        if (pending.parameters & (uint64_t(1) << index))
            setParameter(index, plugin->getParameter(index));
    if (pending.changes & CEditorNotifier::kProgramShown)
    {
        char name[CMerlowProgram::kNameSize];
        plugin->getProgramName(name);
        showProgramInPresetBar(name, (pending.changes & CEditorNotifier::kClearModifiedMark) != 0);
    }
}

void CMerlowEditor::setParameter(VstInt32, float) {}

void CMerlowEditor::setEffectReady(bool state)
{
    ready = state;
    if (windowOpen && optionsMenu)
        optionsMenu->setRunState(ready, bypassed, suspended);
}

void CMerlowEditor::setEffectBypassed(bool state)
{
    bypassed = state;
    if (windowOpen && optionsMenu)
        optionsMenu->setRunState(ready, bypassed, suspended);
}

void CMerlowEditor::setEffectSuspended(bool state)
{
    suspended = state;
    if (windowOpen && optionsMenu)
        optionsMenu->setRunState(ready, bypassed, suspended);
}

void CMerlowEditor::setLayoutSlot(int group, int slot, CControl* control, const CRect& mono,
                                  const CRect& stereo)
{
    layout[group][slot] = control;
    monoRects[group][slot] = mono;
    stereoRects[group][slot] = stereo;
}

void CMerlowEditor::detachControl(CControl* control)
{
    // The false keeps the frame from releasing the control, which leaves that to the editor. The
    // child test makes a repeated call harmless.
    if (frame && control && frame->isChild(control))
        frame->removeView(control, false);
}

void CMerlowEditor::attachControl(CControl* control)
{
    if (frame && control && !frame->isChild(control))
        frame->addView(control);
}

void CMerlowEditor::destroyIfDetached(CControl* control)
{
    if (frame && control && !frame->isChild(control))
        control->forget();
}

void CMerlowEditor::setChannelLayout(int channels)
{
    // Every count other than 1 is treated as stereo, so 0 or 6 becomes 2.
    if (channels != 1 && channels != 2)
        channels = 2;
    if (channels == channelLayout)
        return;
    channelLayout = channels;
    if (!windowOpen || !frame)
        return;

    const bool stereo = channels == 2;
    // With either picture missing, the current background stays and only the controls move.
    if (stereoBackground && monoBackground)
        background = stereo ? stereoBackground : monoBackground;
    for (int slot = 0; slot < kLayoutSlots; ++slot)
    {
        for (int group : {kMovedGroup, kMovedLightGroup})
            if (CControl* control = layout[group][slot])
            {
                const CRect& r = stereo ? stereoRects[group][slot] : monoRects[group][slot];
                control->setViewSize(r);
                control->setMouseableArea(r);
                control->setBackground(background);
                control->invalid();
            }
        for (int group : {kStereoGroup, kStereoLightGroup})
            if (CControl* control = layout[group][slot])
            {
                if (stereo)
                    attachControl(control);
                else
                    detachControl(control);
            }
    }
    layoutChanged(channels);
    frame->setBackground(background);
    frame->invalid();
}

void CMerlowEditor::valueChanged(CDrawContext*, CControl* control)
{
    if (!frame || !control)
        return;
    const long tag = control->getTag();
    // The preset bar sees each change first; one it claims neither reaches a parameter nor marks
    // the preset as modified.
    if (presetBar && presetBar->valueChanged(control, tag))
        return;
    const auto clearLight = [](CControl* light)
    {
        if (auto* clip = dynamic_cast<CClipLight*>(light))
            clip->setLit(false);
    };
    switch (tag)
    {
    case kOptionsMenuTag:
        optionsMenuChanged(control);
        break;
    case kLeftClipLightTag:
        // Each light's tag puts out the light in the other group. In mono the stereo-only light is
        // off the frame, so there is nothing to clear.
        if (channelLayout == 2)
            clearLight(layout[kStereoLightGroup][0]);
        break;
    case kRightClipLightTag:
        clearLight(layout[kMovedLightGroup][0]);
        break;
    default:
        // The faders' and value displays' own value: a display turns its typed text into one here.
        if (tag >= 0 && tag <= 5)
            control->bounceValue();
        plugin->setParameterAutomated(VstInt32(tag), control->getValue());
        break;
    }
    if (presetBar)
        presetBar->markModified();
}

void CMerlowEditor::beginEdit(VstInt32 index)
{
    if (index >= 0 && index < plugin->getAeffect()->numParams)
        AEffGUIEditor::beginEdit(index);
}

void CMerlowEditor::endEdit(VstInt32 index)
{
    if (index >= 0 && index < plugin->getAeffect()->numParams)
        AEffGUIEditor::endEdit(index);
}

void CMerlowEditor::showProgramInPresetBar(const char* programName, bool clearModifiedMark)
{
    if (!presetBar)
        return;
    presetBar->showPresetName(programName);
    if (clearModifiedMark)
        presetBar->clearModifiedMark();
}

bool CMerlowEditor::isMeterUpdateDue()
{
    const uint32_t now = platform::tickCountMs();
    // A requested update skips both the interval and the audio test, and restarts the interval
    // from now.
    if (meterUpdateRequested)
    {
        meterUpdateRequested = false;
        plugin->hasProcessedSinceQuery();
        lastMeterUpdate = now;
        return true;
    }
    // Unsigned subtraction gives the right interval even when the tick counter wraps past zero.
    const uint32_t elapsed = now - lastMeterUpdate;
    // 32 times 40 is 1280 ms, so the first forced update comes at 1281 ms. That update resets
    // lastMeterUpdate, but forcedUpdate stays set, so updates continue every 40 ms until audio
    // returns and clears it.
    if (elapsed > kForcedUpdateIntervals * kMeterUpdateIntervalMs)
        forcedUpdate = true;
    if (plugin->hasProcessedSinceQuery())
        forcedUpdate = false;
    else if (!forcedUpdate)
        return false;
    if (elapsed < kMeterUpdateIntervalMs)
        return false;
    lastMeterUpdate = now;
    return true;
}

float CMerlowEditor::meterDecayFactor() const
{
    // At 48000 Hz with blocks of 4800 there are 10 blocks a second, giving 2.5; blocks of 480 give
    // 100 a second and a factor of 1. The limit is a step: just under 20 the factor is already
    // about 1.25. An unset block size or sample rate gives 1.
    const VstInt32 blockSize = plugin->getBlockSize();
    if (blockSize <= 0)
        return 1.f;
    const float blocksPerSecond = plugin->getSampleRate() / float(blockSize);
    return blocksPerSecond > 0.f && blocksPerSecond < kSlowBlockRate ? 25.f / blocksPerSecond : 1.f;
}

CStateButton* CMerlowEditor::makeOnOffButton(CFrame* target, const CRect& size, long index, CBitmap* bitmap)
{
    // The index serves as control tag and parameter number alike, which is how valueChanged knows
    // the parameter to set. It must be a valid row of the parameter table.
    CStateButton* button = CStateButton::makeOnOff(size, this, index, bitmap);
    button->setValue(plugin->getParameter(VstInt32(index)));
    button->setDefaultValue(plugin->getParameterTable()[index].defaultValue);
    target->addView(button);
    return button;
}

CValueDisplay* CMerlowEditor::makeValueDisplay(CFrame* target, const CRect& size, long index)
{
    const CParameterDescriptor& row = plugin->getParameterTable()[index];
    auto* display = new CValueDisplay(size, this, index);
    display->setStyle(0);
    display->setFieldFont(kNormalFontSmaller);
    display->setFontColor(kDisplayText);
    display->setBackColor(kBlackCColor);
    display->setHoriAlign(kCenterText);
    // Only the range and look are set here; the display gets its current value elsewhere, for
    // instance from a derived setParameter.
    display->setRange(row.minimum, row.maximum, row.unit, row.curve);
    target->addView(display);
    return display;
}

bool CMerlowEditor::renderEditorPng(const char* path, int scalePercent)
{
    if (!path)
        return false;
    const bool openedHere = !windowOpen;
    if (openedHere)
    {
        openForPicture = true;
        // Only open reads pictureScale, so it is zeroed straight after and cannot affect a later
        // window. A percentage other than 100 or 200 falls back to the editor's own scale, and a
        // window already open is pictured as it stands.
        pictureScale = scalePercent == 100 || scalePercent == 200 ? scalePercent / 100 : 0;
        const bool madeWindow = open(nullptr);
        pictureScale = 0;
        if (!madeWindow)
        {
            openForPicture = false;
            return false;
        }
        // Without the request, the single idle below could find no update due and the picture
        // would miss the waiting readings.
        requestMeterUpdate();
    }
    idle();
    const bool written = renderToPng(path);
    if (openedHere)
    {
        close();
        openForPicture = false;
    }
    return written;
}
