// The limiter's editor window: six faders with value displays, five on/off buttons, three dither selectors,
// input and output meters with clip and over lights, and the gain-reduction meter, on a 511 x 337 background
// (a mono one for the one-channel build). The plug-in object creates it once and keeps it for its life; the
// host opens and closes the window any number of times in between.
// Threads: as CMerlowEditor (user-interface thread only; news from the plug-in through its pending record).
#pragma once

#include "CommonPluginCode/CMerlowEditor.h"

class CClipLight;
class CFader;
class CInputMeter;
class CMerlowLimiter;
class COutputMeter;
class CReductionMeter;

class CMerlowLimiterEditor : public CMerlowEditor
{
  public:
    static constexpr int kFaderCount = 6;
    static constexpr int kButtonCount = 5;   // parameters 6 to 10
    static constexpr int kSelectorCount = 3; // parameters 11 to 13
    static constexpr const char* kRegistryName = "Limiter (Native)";
    static constexpr const char* kVersion = "1.1.1";

    // Makes its bitmaps (decoded when the window first draws them, and shared with the other instances of
    // the process) and reads the settings (which may switch the plug-in to no latency mode).
    explicit CMerlowLimiterEditor(CMerlowLimiter* effect);
    // Releases the bitmaps; never calls the plug-in object, which is being destroyed.
    ~CMerlowLimiterEditor() override;

    bool open(void* parent) override;
    void close() override;
    // Kit idle, pending error, then the meters while the window is open and the engine ready.
    void idle() override;
    void setParameter(VstInt32 index, float value) override;
    void setReconControlsHidden(bool hidden) override;
    void layoutChanged(int channels) override;
    void applyHoldSetting() override;
    void createSettings() override;

    // Reads the nine meter peaks and hands them to the meters, at most every 40 ms (isMeterUpdateDue).
    void updateMeters();

    // The window's controls while it is open (nullptr otherwise), for tests and the options menu.
    CFader* getFader(int i) const { return faders[i]; }
    CValueDisplay* getValueDisplay(int i) const { return displays[i]; }
    CStateButton* getButton(int i) const { return buttons[i]; }     // parameter 6 + i
    CStateButton* getSelector(int i) const { return selectors[i]; } // parameter 11 + i
    CInputMeter* getInputMeter(int channel) const { return inputMeters[channel]; }
    COutputMeter* getOutputMeter(int channel) const { return outputMeters[channel]; }
    CClipLight* getClipLight(int channel) const { return clipLights[channel]; }
    CReductionMeter* getReductionMeter() const { return reductionMeter; }
    bool isDitherDepthShown() const { return ditherDepthShown; }
    bool areReconControlsShown() const { return reconControlsShown; }

    // Bitmap resource numbers.
    enum Resource
    {
        kStereoBackgroundId = 128,
        kMonoBackgroundId = 206,
        kAboutId = 207,
        kKnobId = 160,
        kKnobShadowId = 161,
        kAutoGainId = 130,
        kSafeModeId = 131,
        kMeterModeId = 201,
        kAutoCompId = 202,
        kPeakHoldId = 200,
        kFaceId = 203,
        kNarrowFaceId = 2035,
        kReductionUnlitId = 152,
        kReductionLitId = 153,
        kInputUnlitId = 150,
        kInputLitId = 155,
        kOutputUnlitId = 154,
        kOutputLitId = 151,
        kOutputAlternateId = 156,
        kClipOffId = 140,
        kClipOnId = 142,
        kPlusId = 204,
        kMinusId = 205,
    };

  private:
    enum BitmapSlot
    {
        kAboutBitmap,
        kKnobBitmap,
        kKnobShadowBitmap,
        kAutoGainBitmap,
        kSafeModeBitmap,
        kMeterModeBitmap,
        kPeakHoldBitmap,
        kAutoCompBitmap,
        kFaceBitmap,
        kNarrowFaceBitmap,
        kReductionUnlitBitmap,
        kReductionLitBitmap,
        kInputUnlitBitmap,
        kInputLitBitmap,
        kOutputUnlitBitmap,
        kOutputLitBitmap,
        kOutputAlternateBitmap,
        kClipOffBitmap,
        kClipOnBitmap,
        kPlusBitmap,
        kMinusBitmap,
        kBitmapCount
    };

    CFader* makeFader(CFrame* frame, int slot, long index, CBitmap* knob, CBitmap* shadow,
                      CBitmap* windowBack);
    CStateButton* makeSelector(CFrame* frame, int slot, long index, CBitmap* face, int valueCount);
    void buildControls();
    void createMeters();
    void setDitherDepthShown(bool shown);
    // Output meters use the orange over strip while Auto Comp is on and dither is not off.
    void updateAltStrip();
    void flushMeterSource(bool recon);
    void forgetControls();

    CBitmap* bitmaps[kBitmapCount] = {};
    CFader* faders[kFaderCount] = {};
    CValueDisplay* displays[kFaderCount] = {};
    CStateButton* buttons[kButtonCount] = {};
    CStateButton* selectors[kSelectorCount] = {};
    CInputMeter* inputMeters[2] = {};
    COutputMeter* outputMeters[2] = {};
    CClipLight* clipLights[2] = {};
    CReductionMeter* reductionMeter = nullptr;
    bool ditherDepthShown = false;
    bool reconControlsShown = true;
};
