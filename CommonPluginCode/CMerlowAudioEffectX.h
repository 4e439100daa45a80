// The family base class of the plug-in object: programs, parameter plumbing, life cycle, channel handling,
// the preset and bank records and the A/B compare state. A derived plug-in supplies the engine, the
// per-parameter engine step, its names and its latency.
//
// Threads: the host's audio thread calls processReplacing only; parameters may be set from any thread;
// everything else runs on the host's user-interface thread. Flags read across threads are atomics, written
// and read whole.
#pragma once

#include "CommonPluginCode/CEngineHolder.h"
#include "CommonPluginCode/CMerlowProgram.h"
#include "CommonPluginCode/CParameterDescriptor.h"
#include "vst/AudioEffectX.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

class CMerlowEditorHooks;

class CMerlowAudioEffectX : public AudioEffectX
{
  public:
    static constexpr int kProgramCapacity = 64;
    static constexpr int kRecordHeaderSize = 288; // identifier, version, reserved area, name field
    static constexpr int kReservedAreaOffset = 8;
    static constexpr int kReservedAreaSize = 256;
    static constexpr int kNameFieldOffset = 264;
    static constexpr int kErrorTextSize = 256;

    CMerlowAudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                        const CParameterDescriptor* table);
    ~CMerlowAudioEffectX() override;

    // Life cycle (user-interface thread).
    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;

    // Audio thread; never allocates.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processAccumulating(float** inputs, float** outputs, VstInt32 sampleFrames);

    // Parameters (any thread).
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setParameterAutomated(VstInt32 index, float value) override;
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    bool string2parameter(VstInt32 /*index*/, char* /*text*/) override { return false; }
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;

    // Programs, bypass and state.
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool copyProgramName(VstInt32 index, char* text) const;
    VstInt32 beginLoadBank(void* chunkInfo) override;
    VstInt32 beginLoadProgram(void* chunkInfo) override;
    bool setBypass(bool onOff) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    // Channels and host queries.
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) override { return false; }
    VstInt32 canDo(char* text) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    VstInt32 getPlugCategory() override { return kPlugCategMastering; }
    bool getVendorString(char* text) override;
    bool setProcessPrecision(VstInt32) override { return false; }
    VstInt32 processEvents(void*) override { return 0; }
    VstInt32 getTailSize() override { return 0; }

    // Family operations, in the order of the family's virtual table.
    virtual VstInt32 processAudio(float** channelInputs, float** outputs, VstInt32 sampleFrames,
                                  bool replacing) = 0;
    virtual void processBypassed(float** channelInputs, float** outputs, VstInt32 sampleFrames,
                                 bool replacing);
    virtual void checkHostChannelQuirk(float** inputs, float** outputs);
    virtual void setParameterValue(VstInt32 index, float value);
    virtual void updateLatency() = 0;
    virtual void setNoLatencyMode(bool on);
    virtual void setBackwardCompatibilityMode(bool on);
    virtual bool savePresetFile(const char* path, char* errorText);
    virtual bool loadPresetFile(const char* path, char* errorText);
    virtual void deletePresetFile(const char* path);
    virtual void applyParameter(VstInt32 index, float value) = 0;
    virtual VstInt32 startEngine(int channels, bool channelsChanged) = 0;
    virtual int parameterIndexToRow(VstInt32 index) const { return index; }
    virtual float getPlainValue(VstInt32 index) const;
    virtual bool hasProcessedSinceQuery();
    virtual bool reportFatalError(int32_t code, int line, const char* location);
    virtual bool isInitialised() const { return initialised.load(); }
    virtual void reportPendingError();
    virtual VstInt32 initialise(int channels, bool fromOpen);
    virtual VstInt32 createEngine(int channels, bool fromOpen);
    // Called by resume on the user-interface thread: lets a derived class prepare, without allocating later,
    // an engine that the audio thread may have to switch to.
    virtual void prepareSpareEngine() {}

    // A/B compare: the other state is a preset record in host order; the marks are kept for the preset bar
    // while the editor window is closed.
    virtual void storeOtherState();
    virtual void copyToOther();
    virtual void swapAB();
    virtual void setCompareMarks(const bool marks[2], int activeSlot);
    virtual void getCompareMarks(bool marks[2], int& activeSlot) const;

    // Records, in host byte order while being built or read.
    virtual void writePresetRecord(uint8_t* record);
    virtual void writeBankRecord(uint8_t* record);
    virtual bool readPresetRecord(uint8_t* record, VstInt32 size);
    virtual bool readBankRecord(uint8_t* record, VstInt32 size);
    virtual void convertValuesIn(uint32_t /*version*/, uint8_t* /*block*/) {}
    virtual void convertValuesOut(uint8_t* /*block*/) {}
    virtual void writeReservedArea(uint8_t* /*area*/) {}
    virtual void readReservedArea(const uint8_t* /*area*/) {}

    virtual float normalisedToPlain(float v, float minimum, float maximum, int curve, bool widen) const;
    virtual float widenRange(float v) const;
    virtual float plainToNormalised(float x, float minimum, float maximum, int curve, bool shrink) const;
    virtual void applyProgram(CMerlowProgram* program);
    virtual bool getSpecialDisplay(VstInt32 /*index*/, float /*value*/, char* /*text*/) { return false; }
    virtual bool getPinProperties(int numPins, VstInt32 index, VstPinProperties* properties, bool isOutput);

    // For the editor (user-interface thread).
    float getMeterValue(int index, bool* over = nullptr);
    void setEditorHooks(CMerlowEditorHooks* hooks) { editorHooks = hooks; }
    const CParameterDescriptor* getParameterTable() const { return parameterTable; }
    // Any thread: the program number is read whole, as the user-interface thread may be changing it.
    CMerlowProgram* getCurrentProgram() const
    {
        return programs[std::atomic_ref<VstInt32>(const_cast<VstInt32&>(curProgram))
                            .load(std::memory_order_relaxed)];
    }
    int getNumInputs() const { return numInputs.load(); }
    int getNumOutputs() const { return numOutputs.load(); }
    int getMaxChannels() const { return maxChannels; }
    bool isBypassed() const { return bypassed.load(); }
    bool isResumedNow() const { return isResumed.load(); }
    int32_t getPendingError() const { return pendingError.load(); }
    const char* getHostProduct() const { return hostProductString; }

  protected:
    bool detectPinConfiguration(int& inCount, int& outCount);
    bool updatePinConfiguration();
    bool queryPinProperties(VstInt32 index, VstPinProperties* properties, bool isOutput);
    void applyDefaults();
    void convertRecordToStored(uint8_t* record, int size, bool isBank) const;
    void convertRecordToHost(uint8_t* record, int size, bool isBank) const;
    void notifyProgramShown(bool clearModifiedMark);
    bool openPresetStream(const char* path, const char* mode);
    size_t readPresetStream(void* buffer, size_t size);
    bool closePresetStream();
    const CParameterDescriptor& row(VstInt32 index) const
    {
        return parameterTable[parameterIndexToRow(index)];
    }
    bool validIndex(VstInt32 index) const { return index >= 0 && index < numParameters; }

    CMerlowProgram* programs[kProgramCapacity] = {};
    int32_t presetRecordSize = 0;
    int32_t bankRecordSize = 0;
    int32_t programBlockSize = 0;
    int32_t numParameters = 0;
    int32_t programCount = 0;
    int32_t numHostParameters = 0;
    int32_t numStoredParameters = 0;
    uint32_t presetIdentifier = 9001;
    uint32_t alternativePresetIdentifier = 2001;
    uint32_t formatVersion = 1;
    uint32_t bankIdentifier = 9002;
    std::unique_ptr<uint8_t[]> presetBuffer; // host chunk and preset files
    std::unique_ptr<uint8_t[]> otherBuffer;  // the other compare state
    std::unique_ptr<uint8_t[]> scratchBuffer;
    std::unique_ptr<uint8_t[]> bankBuffer;
    char bankName[9] = "Vela Lim";

    std::atomic<bool> initialised{false};
    std::atomic<bool> isOpen{false};
    std::atomic<bool> isResumed{false};
    std::atomic<bool> bypassed{false};
    bool sampleRateChanged = false;
    bool blockSizeChanged = false;
    std::atomic<bool> firstProcessPending{false};
    bool starting = false;
    bool processWhenBypassed = false;
    std::atomic<int> numInputs{2};
    std::atomic<int> numOutputs{2};
    int maxChannels = 2;
    int minChannels = 1;
    std::unique_ptr<std::atomic<bool>[]> editing;
    bool noLatencyMode = false;
    std::atomic<bool> processedSinceQuery{false};
    std::atomic<bool> errorReported{false};
    std::unique_ptr<std::atomic<float>[]> plainValues;
    bool compareMarks[2] = {true, true};
    int32_t activeSlot = 0;
    CEngineHolder engine;
    std::atomic<int32_t> pendingError{0};
    float switchThreshold = 0.5f;
    char hostProductString[256] = {};
    int32_t hostVstVersion = 0;
    char hostVendorString[256] = {};
    int32_t hostVendorVersion = 0;
    const CParameterDescriptor* parameterTable;
    FILE* presetStream = nullptr;
    CMerlowEditorHooks* editorHooks = nullptr; // the editor object, owned through AudioEffect::editor
};
