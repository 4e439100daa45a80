// Construction, opening and closing of the limiter's editor.
#include "limiter/CMerlowLimiterEditor.h"

#include "CommonPluginCode/COptionsMenu.h"
#include "CommonPluginCode/CRegistrySettings.h"
#include "controls/CClipLight.h"
#include "controls/CFader.h"
#include "controls/CLevelMeter.h"
#include "controls/COutputMeter.h"
#include "controls/CStateButton.h"
#include "controls/CValueDisplay.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/LimiterEditorFactory.h"
#include "limiter/LimiterParameters.h"
#include "resources/MerlowResources.h"

#include <algorithm>
#include <iterator>

namespace
{
// Where every control of the window sits (left, top, right, bottom in window pixels).

// Faders and value displays of parameters 0 to 5.
const CRect kFaders[6] = {{60, 129, 89, 320},   {117, 129, 146, 320}, {167, 129, 196, 320},
                          {217, 129, 246, 320}, {327, 129, 356, 320}, {377, 129, 406, 320}};
// Indexed like kFaders. The first and last displays are 10 pixels high, the others 12.
const CRect kDisplays[6] = {{53, 104, 92, 114},   {110, 102, 149, 114}, {160, 102, 199, 114},
                            {210, 102, 249, 114}, {320, 102, 359, 114}, {370, 104, 409, 114}};
// On/off buttons of parameters 6 to 10.
const CRect kButtons[5] = {{260, 241, 294, 264},
                           {260, 292, 294, 315},
                           {422, 101, 444, 123},
                           {422, 149, 444, 171},
                           {422, 197, 444, 219}};
// Selectors of parameters 11 to 13.
const CRect kSelectors[3] = {{413, 243, 454, 257}, {413, 272, 454, 286}, {413, 301, 454, 315}};

// Meters and lights: left (or mono) and right channel.
const CRect kInputMeterStereo[2] = {{12, 110, 23, 316}, {36, 110, 47, 316}};
// Where the left channel's meter moves when there is a single channel; the stereo place is the
// first entry of the pair above. The other mono rectangles work the same way.
const CRect kInputMeterMono{20, 110, 31, 316};
const CRect kClipLightStereo[2] = {{12, 102, 23, 109}, {36, 102, 47, 109}};
const CRect kClipLightMono{20, 102, 31, 109};
const CRect kOutputMeterStereo[2] = {{464, 110, 475, 316}, {488, 110, 499, 316}};
const CRect kOutputMeterMono{474, 110, 485, 316};
const CRect kReductionMeter{273, 109, 284, 215};

const CRect kOptionsMenu{5, 29, 216, 49};

// The order follows the rising parameter value. None stands in the middle because applyParameter
// turns dither off in the middle zone.
const char* const kDitherModeLabels[] = {" 24-Bit ", " None ", " 16-Bit "};
const char* const kDitherTypeLabels[] = {" TPDF ", "TYPE-1", "TYPE-2", "TYPE-3", "TYPE-4"};
const char* const kDitherDepthLabels[] = {" NONE ", " 10 % ", " 20 % ", " 30 % ", " 40 % ", " 50 % ",
                                          " 60 % ", " 70 % ", " 80 % ", " 90 % ", " 100 % "};
// These must match the lengths of the three label arrays, because the pointers in kSelectorLabels
// no longer carry a length.
const int kSelectorValueCounts[3] = {3, 5, 11};
const char* const* const kSelectorLabels[3] = {kDitherModeLabels, kDitherTypeLabels, kDitherDepthLabels};

// The resource numbers in the order of the editor's bitmap slots.
constexpr int kBitmapIds[] = {207, 160, 161, 130, 131, 201, 200, 202, 203, 2035, 152,
                              153, 150, 155, 154, 151, 156, 140, 142, 204, 205};

// The options menu's run-state text starts here; a click right of it opens no menu.
constexpr CCoord kStatusLimit = 108;

void installResources()
{
    // The static's initialiser runs once per process, however many editors are made. The comma
    // expression sets both providers and then yields true.
    static const bool installed = (CBitmap::setResourceProvider(merlowFindResource),
                                   CBitmap::setScaledResourceProvider(merlowFindScaledResource), true);
    (void)installed;
}
} // namespace

// One object fills both roles, the editor and its hooks, so the two pointers have the same
// lifetime and must not be deleted separately.
CLimiterEditorParts createLimiterEditor(CMerlowLimiter* effect)
{
    auto* editor = new CMerlowLimiterEditor(effect);
    return {editor, editor};
}

CMerlowLimiterEditor::CMerlowLimiterEditor(CMerlowLimiter* aEffect) : CMerlowEditor(aEffect, "Merlow Limiter")
{
    // Adding a bitmap slot without its resource number, or the reverse, stops the build here
    // instead of shifting the pictures.
    static_assert(sizeof(kBitmapIds) / sizeof(kBitmapIds[0]) == kBitmapCount);
    // Has to run before the first CBitmap is made from a resource number, since the providers are
    // what finds its data.
    installResources();
    stereoBackground = new CBitmap(kStereoBackgroundId);
    monoBackground = new CBitmap(kMonoBackgroundId);
    for (int i = 0; i < kBitmapCount; ++i)
        bitmaps[i] = new CBitmap(kBitmapIds[i]);

    // The window size comes from the stereo background, in mono as well.
    rect.top = 0;
    rect.left = 0;
    rect.bottom = int16_t(stereoBackground->getHeight());
    rect.right = int16_t(stereoBackground->getWidth());

    ditherDepthShown = false;
    reconControlsShown = true;
    // Given before the settings are loaded, so that a stored value can replace it. The latency
    // mode is passed on only afterwards, when the loaded value is known.
    settings.overMode = 1;
    createSettings();
    aEffect->setNoLatencyMode(settings.noLatencyMode != 0);
}

CMerlowLimiterEditor::~CMerlowLimiterEditor()
{
    // A window that is still open goes first, because its controls draw with the bitmaps released
    // below.
    if (frame)
    {
        forgetControls();
        destroyWindow();
    }
    // The bitmaps are reference counted: forget() gives up the editor's share instead of deleting
    // outright.
    for (CBitmap*& bitmap : bitmaps)
    {
        bitmap->forget();
        bitmap = nullptr;
    }
    stereoBackground->forget();
    monoBackground->forget();
    // background is only cleared and gets no forget() of its own here.
    stereoBackground = monoBackground = background = nullptr;
}

void CMerlowLimiterEditor::createSettings()
{
    settingsStore = new CRegistrySettings(kRegistryName);
    settingsStore->load(settings);
}

// The slot picks the rectangle and the index the parameter. Value and default are set before the
// fader joins the frame, which owns it from then on.
CFader* CMerlowLimiterEditor::makeFader(CFrame* target, int slot, long index, CBitmap* knob, CBitmap* shadow,
                                        CBitmap* windowBack)
{
    auto* fader = new CFader(kFaders[slot], this, index, knob, shadow, windowBack);
    fader->setValue(plugin->getParameter(VstInt32(index)));
    fader->setDefaultValue(kLimiterParameterTable[index].defaultValue);
    target->addView(fader);
    return fader;
}

CStateButton* CMerlowLimiterEditor::makeSelector(CFrame* target, int slot, long index, CBitmap* face,
                                                 int valueCount)
{
    // Here the slot counts from kDitherMode, unlike in makeFader, so subtracting it gives rows 0
    // to 2 of kSelectors.
    CStateButton* selector =
        CStateButton::makeSelector(kSelectors[slot - kDitherMode], this, index, face, valueCount);
    selector->setValue(plugin->getParameter(VstInt32(index)));
    selector->setDefaultValue(kLimiterParameterTable[index].defaultValue);
    target->addView(selector);
    return selector;
}

bool CMerlowLimiterEditor::open(void* parent)
{
    try
    {
        // When the base class refuses, nothing has been built yet and there is nothing to take
        // down.
        if (!CMerlowEditor::open(parent))
            return false;
        buildControls();
        finishOpen();
        applyHoldSetting();
        // Runs once every control exists and sends each current value through setParameter, which
        // also brings back the Dither Depth selector if the type calls for it.
        for (VstInt32 index = 0; index < kLimiterParameterCount; ++index)
            setParameter(index, plugin->getParameter(index));
        return true;
    }
    catch (...)
    {
    }
    // A window half built is taken down again; the host sees a failed open.
    forgetControls();
    // The pointers are dropped first, then the window goes with the controls on it.
    // AEffGUIEditor::close() is called directly, so the full close() of this class does not run on
    // a half-built window.
    destroyWindow();
    AEffGUIEditor::close();
    return false;
}

void CMerlowLimiterEditor::buildControls()
{
    bitmaps[kKnobBitmap]->setTransparentColor(kMagentaCColor);
    bitmaps[kKnobShadowBitmap]->setNoAlpha(false);

    // The order has to follow the parameters from kAutoGain on, because button i controls
    // parameter kAutoGain + i.
    CBitmap* const buttonBitmaps[kButtonCount] = {bitmaps[kAutoGainBitmap], bitmaps[kSafeModeBitmap],
                                                  bitmaps[kMeterModeBitmap], bitmaps[kAutoCompBitmap],
                                                  bitmaps[kPeakHoldBitmap]};
    for (int i = 0; i < kButtonCount; ++i)
        buttons[i] = makeOnOffButton(frame, kButtons[i], kAutoGain + i, buttonBitmaps[i]);
    for (int i = 0; i < kSelectorCount; ++i)
        selectors[i] = makeSelector(frame, kDitherMode + i, kDitherMode + i, bitmaps[kFaceBitmap],
                                    kSelectorValueCounts[i]);

    // Dither Depth shows only while the type is not TPDF; setParameter puts it back when needed.
    detachControl(selectors[2]);
    ditherDepthShown = false;
    // The flag outlives the window, so a window opened again comes up without these two buttons if
    // they were hidden before. They are still made, only taken off the frame.
    if (!reconControlsShown)
    {
        detachControl(buttons[kMeterMode - kAutoGain]);
        detachControl(buttons[kAutoComp - kAutoGain]);
    }
    // Covers the detached Dither Depth selector too, so that its labels are ready when it is put
    // back.
    for (int i = 0; i < kSelectorCount; ++i)
        selectors[i]->setLabels(kSelectorValueCounts[i], kSelectorLabels[i]);

    for (int i = 0; i < kFaderCount; ++i)
    {
        // For the first six parameters the slot and the parameter index are the same number.
        faders[i] = makeFader(frame, i, i, bitmaps[kKnobBitmap], bitmaps[kKnobShadowBitmap], background);
        displays[i] = makeValueDisplay(frame, kDisplays[i], i);
    }
    displays[kInputGain]->setFieldFont(kNormalFontVerySmall);
    displays[kOutputGain]->setFieldFont(kNormalFontVerySmall);
    displays[kOutputGain]->setFineResolution(true);

    createMeters();

    createOptionsMenu(kOptionsMenu, this, kOptionsMenuTag, bitmaps[kAboutBitmap], kVersion, 1);
    // The menu may be missing after the call above, so its entry and limit are set only if it
    // exists.
    if (optionsMenu)
    {
        optionsMenu->setEntry(0, "Clip Lights Do Not Hold");
        optionsMenu->setStatusLimit(kStatusLimit);
    }
    createPresetBar(bitmaps[kFaceBitmap], bitmaps[kMinusBitmap], bitmaps[kPlusBitmap],
                    bitmaps[kNarrowFaceBitmap]);
}

void CMerlowLimiterEditor::createMeters()
{
    // Both channels are always made, whatever the layout; the slots registered further down let
    // the layout change move them later.
    for (int ch = 0; ch < 2; ++ch)
    {
        inputMeters[ch] = new CInputMeter(kInputMeterStereo[ch], this, 0, bitmaps[kInputLitBitmap],
                                          bitmaps[kInputUnlitBitmap]);
        outputMeters[ch] = new COutputMeter(kOutputMeterStereo[ch], this, 0, bitmaps[kOutputLitBitmap],
                                            bitmaps[kOutputUnlitBitmap], bitmaps[kOutputAlternateBitmap]);
    }
    // Left meters first, then the right ones.
    for (int ch = 0; ch < 2; ++ch)
    {
        frame->addView(inputMeters[ch]);
        frame->addView(outputMeters[ch]);
    }
    // Each output meter is told of the other, which is possible only now that both exist.
    outputMeters[0]->linkPartner(outputMeters[1]);
    outputMeters[1]->linkPartner(outputMeters[0]);

    clipLights[0] = new CClipLight(kClipLightStereo[0], this, kLeftClipLightTag, bitmaps[kClipOffBitmap],
                                   bitmaps[kClipOnBitmap], background, CClipLight::kAlignRight);
    clipLights[1] = new CClipLight(kClipLightStereo[1], this, kRightClipLightTag, bitmaps[kClipOffBitmap],
                                   bitmaps[kClipOnBitmap], background, CClipLight::kAlignLeft);
    frame->addView(clipLights[0]);
    frame->addView(clipLights[1]);

    // A left control registers its mono and its stereo rectangle, so one object serves both
    // layouts. The right controls have no mono place and register without rectangles.
    setLayoutSlot(kMovedGroup, 0, inputMeters[0], kInputMeterMono, kInputMeterStereo[0]);
    setLayoutSlot(kMovedGroup, 1, outputMeters[0], kOutputMeterMono, kOutputMeterStereo[0]);
    setLayoutSlot(kStereoGroup, 0, inputMeters[1]);
    setLayoutSlot(kStereoGroup, 1, outputMeters[1]);
    setLayoutSlot(kMovedLightGroup, 0, clipLights[0], kClipLightMono, kClipLightStereo[0]);
    setLayoutSlot(kStereoLightGroup, 0, clipLights[1]);

    // One meter serves both channels, so it stays in place and needs no layout slot.
    reductionMeter = new CReductionMeter(kReductionMeter, this, 0, bitmaps[kReductionLitBitmap],
                                         bitmaps[kReductionUnlitBitmap]);
    frame->addView(reductionMeter);
}

void CMerlowLimiterEditor::close()
{
    // Without a frame there are no controls to bring up to date or forget, and only the base class
    // has work to do.
    if (frame)
    {
        // What is still pending reaches the controls while they exist; from here on the window counts as
        // closed, so news delivered while the preset bar hands over its state touches no control.
        applyPendingNotifications();
        windowOpen = false;
        forgetControls();
    }
    CMerlowEditor::close();
}

// Detached controls must be destroyed while their pointers are still set; clearing the arrays
// first would leak them. Afterwards no member points at a control that the frame is about to
// delete.
void CMerlowLimiterEditor::forgetControls()
{
    // Controls off the frame belong to the editor; those on it go with the frame.
    destroyIfDetached(selectors[2]);
    destroyIfDetached(buttons[kMeterMode - kAutoGain]);
    destroyIfDetached(buttons[kAutoComp - kAutoGain]);
    std::fill(std::begin(faders), std::end(faders), nullptr);
    std::fill(std::begin(displays), std::end(displays), nullptr);
    std::fill(std::begin(buttons), std::end(buttons), nullptr);
    std::fill(std::begin(selectors), std::end(selectors), nullptr);
    std::fill(std::begin(inputMeters), std::end(inputMeters), nullptr);
    std::fill(std::begin(outputMeters), std::end(outputMeters), nullptr);
    std::fill(std::begin(clipLights), std::end(clipLights), nullptr);
    reductionMeter = nullptr;
    // Matches the state in which buildControls leaves a new window. reconControlsShown is kept on
    // purpose, since the next buildControls reads it.
    ditherDepthShown = false;
}
