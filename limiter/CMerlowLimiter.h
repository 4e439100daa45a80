// The limiter plug-in: creates the engine for the channel count, maps each parameter to its engine setters,
// reports the latency and supplies the names and the dither texts.
//
// Threads: as CMerlowAudioEffectX, whose operations these complete: processAudio on the audio thread,
// applyParameter, the texts and the value conversions of the records on any thread, the engine's creation
// and start on the user-interface thread (and inside the first process call for the channel correction, when
// createEngine only takes the spare engine prepareSpareEngine made), vendorSpecific on the user-interface
// thread.
#pragma once

#include "CommonPluginCode/CMerlowAudioEffectX.h"

class CMerlowLimiter : public CMerlowAudioEffectX
{
  public:
    explicit CMerlowLimiter(audioMasterCallback audioMaster);
    ~CMerlowLimiter() override;

    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return 1101; }
    bool canParameterBeAutomated(VstInt32 index) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    VstInt32 processAudio(float** channelInputs, float** outputs, VstInt32 sampleFrames,
                          bool replacing) override;
    void updateLatency() override;
    void applyParameter(VstInt32 index, float value) override;
    VstInt32 startEngine(int channels, bool channelsChanged) override;
    VstInt32 createEngine(int channels, bool fromOpen) override;
    void prepareSpareEngine() override;
    bool getSpecialDisplay(VstInt32 index, float value, char* text) override;
    void convertValuesIn(uint32_t version, uint8_t* block) override;
    void convertValuesOut(uint8_t* block) override;

    static constexpr VstInt32 kEngineAllocationFailed = static_cast<VstInt32>(0xA1000003u);

  protected:
    // A new engine processor for one or two channels, or null when it cannot be allocated. User-interface
    // thread.
    virtual CLimiterProcessor* newProcessor(int channels);
};
