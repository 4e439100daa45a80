// The family base class of the plug-in object: what the host drives. It holds the family's parts and ties
// them to the host's calls: the program bank (CProgramBank), the record format of chunks and preset files
// (CPresetRecord), the channel configuration and host quirks (CChannelConfiguration), the engine processor
// (CEngineHolder) and the pending record of news for the editor (CEditorNotifier). A derived plug-in
// supplies the engine, the per-parameter engine step, its names and its latency.
//
// Threads. Hosts call from several threads:
//   - audio thread: processReplacing, and the channel correction it runs on the first block after a resume;
//   - any thread: parameters, bypass, programs and chunks (some hosts send them from their audio thread);
//     none of these allocates, locks or reaches the editor;
//   - user-interface thread: everything else, and every call from the editor.
// Fields that cross threads are atomics, written and read whole. Nothing reaches the editor directly: every
// notification goes into the pending record, which the editor applies on the user-interface thread.
#pragma once

#include "CommonPluginCode/CChannelConfiguration.h"
#include "CommonPluginCode/CCompareMarks.h"
#include "CommonPluginCode/CEditorNotifier.h"
#include "CommonPluginCode/CEngineHolder.h"
#include "params/CParameterDescriptor.h"
#include "CommonPluginCode/CPresetRecord.h"
#include "CommonPluginCode/CProgramBank.h"
#include "vst/AudioEffectX.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

class CMerlowEditorHooks;

// AudioEffectX comes first: the host's record points at that part of the object.
class CMerlowAudioEffectX : public AudioEffectX, public CPresetRecord::CHooks
{
  public:
    static constexpr int kProgramCapacity = CProgramBank::kCapacity;
    static constexpr int kErrorTextSize = 256;

    // At most CEditorNotifier::kMaxParameters parameters and kProgramCapacity programs (else it throws).
    // Asks the host for its identity. User-interface thread.
    CMerlowAudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                        const CParameterDescriptor* table);
    ~CMerlowAudioEffectX() override;

    // Life cycle: user-interface thread (resume and suspend also inside the first process call, for the
    // channel correction). Allocation happens here and in the constructor only.
    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;

    // Audio thread; never allocates, frees, locks or reaches the editor.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // Parameters: any thread; never allocate.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setParameterAutomated(VstInt32 index, float value) override;
    // Gesture brackets from the editor (user-interface thread): host automation of that parameter is ignored
    // in between.
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;
    // Parameter texts and properties: any thread.
    bool canParameterBeAutomated(VstInt32 index) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    bool string2parameter(VstInt32 /*index*/, char* /*text*/) override { return false; }
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;

    // Programs, bypass and state: any thread; never allocate. Two threads never send the same kind of state
    // call at once (a host saves or restores its project on one thread). A chunk handed to the host stays
    // valid and unchanged until the host's next getChunk of that kind.
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    VstInt32 beginLoadBank(void* chunkInfo) override;
    VstInt32 beginLoadProgram(void* chunkInfo) override;
    bool setBypass(bool onOff) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    // Channels and host queries: user-interface thread. A pin query that finds the connections changed while
    // resumed restarts the engine, the host possibly processing meanwhile.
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

    // Family operations.
    // Audio thread: one block through the engine; an error code is shown later by the editor's idle.
    virtual VstInt32 processAudio(float** channelInputs, float** outputs, VstInt32 sampleFrames,
                                  bool replacing) = 0;
    // Audio thread, first block after a resume: switches to one channel for the host that hands a mono track
    // over as two half-shared buffers.
    virtual void checkHostChannelQuirk(float** inputs, float** outputs);
    // Any thread: stores a value in the current program and applies it (no host notification).
    virtual void setParameterValue(VstInt32 index, float value);
    // User-interface thread (or inside the first process call): reports the latency to the host.
    virtual void updateLatency() = 0;
    // User-interface thread. The editor hands over the stored No Latency Mode setting; the latency is fixed,
    // so the setting only has the latency reported again.
    virtual void setNoLatencyMode(bool on);
    // Nothing calls it any more; kept, as the family defines it, to keep programs as chunks whatever on is.
    virtual void setBackwardCompatibilityMode(bool on);
    // Preset files, for the preset bar: user-interface thread. errorText receives kErrorTextSize characters.
    virtual bool savePresetFile(const char* path, char* errorText);
    virtual bool loadPresetFile(const char* path, char* errorText);
    virtual void deletePresetFile(const char* path);
    // Any thread: one parameter's value to the engine (only while open).
    virtual void applyParameter(VstInt32 index, float value) = 0;
    // The start of every resume: rate, reset, the current program again, latency.
    virtual VstInt32 startEngine(int channels, bool channelsChanged) = 0;
    virtual int parameterIndexToRow(VstInt32 index) const { return index; }
    // Any thread: the plain value of a parameter as last applied, for the editor's displays.
    virtual float getPlainValue(VstInt32 index) const;
    // User-interface thread (the editor's idle): whether a block was processed since the last question; true
    // while suspended or bypassed.
    virtual bool hasProcessedSinceQuery();
    // User-interface thread: shows the fatal-error message box for code (none for -2); false for 0.
    virtual bool reportFatalError(int32_t code);
    // User-interface thread, at every idle of the editor: shows an error of the audio thread once, and frees
    // the engine processors that were replaced.
    virtual void reportPendingError();
    virtual VstInt32 initialise(int channels, bool fromOpen);
    // Makes the engine processor for the channel count; inside the audio callback it only takes the spare
    // one prepareSpareEngine made.
    virtual VstInt32 createEngine(int channels, bool fromOpen);
    // User-interface thread, in resume: lets a derived class prepare, without allocating later, an engine
    // that the audio thread may have to switch to.
    virtual void prepareSpareEngine() {}

    // A/B compare, user-interface thread: the other state is a preset record in host order.
    virtual void storeOtherState();
    virtual void copyToOther();
    virtual void swapAB();
    // The preset bar's compare marks: the one copy, here, so that it outlasts the editor window; the bar
    // reads and changes it through its link (sharedCompareMarks).
    virtual void setCompareMarks(const bool marks[2], int activeSlot);
    virtual void getCompareMarks(bool marks[2], int& activeSlot) const;
    CCompareMarks& sharedCompareMarks() { return compareMarks; }

    // Records in host byte order (see CPresetRecord): the current program, all programs; reading one loads
    // it and applies the current program. Any thread; the hooks below do nothing in the family base.
    virtual void writePresetRecord(uint8_t* record);
    virtual void writeBankRecord(uint8_t* record);
    virtual bool readPresetRecord(uint8_t* record, VstInt32 size);
    virtual bool readBankRecord(uint8_t* record, VstInt32 size);
    void convertValuesIn(uint32_t /*version*/, uint8_t* /*block*/) override {}
    void convertValuesOut(uint8_t* /*block*/) override {}
    void writeReservedArea(uint8_t* /*area*/) override {}
    void readReservedArea(const uint8_t* /*area*/) override {}

    // Value mapping and texts: any thread.
    virtual float normalisedToPlain(float v, float minimum, float maximum, int curve, bool widen) const;
    virtual float widenRange(float v) const;
    virtual float plainToNormalised(float x, float minimum, float maximum, int curve, bool shrink) const;
    // Any thread: every parameter of program to the engine, the editor and the host.
    virtual void applyProgram(CMerlowProgram* program);
    virtual bool getSpecialDisplay(VstInt32 /*index*/, float /*value*/, char* /*text*/) { return false; }
    virtual bool getPinProperties(int numPins, VstInt32 index, VstPinProperties* properties, bool isOutput);

    // For the editor, user-interface thread: reads and clears one meter peak.
    float getMeterValue(int index, bool* over = nullptr);
    // Construction only: the editor object, which applies the notifications.
    void setEditorHooks(CMerlowEditorHooks* hooks);
    CEditorNotifier& getEditorNotifier() { return notifier; }
    const CParameterDescriptor* getParameterTable() const { return parameterTable; }
    // Any thread.
    CMerlowProgram* getCurrentProgram() const { return &programBank.at(getCurrentProgramNumber()); }
    bool isBypassed() const { return bypassed.load(); }
    int32_t getPendingError() const { return notifier.getPendingError(); }

  protected:
    VstInt32 getCurrentProgramNumber() const { return curProgram.load(std::memory_order_relaxed); }
    bool detectPinConfiguration(int& inCount, int& outCount);
    bool updatePinConfiguration();
    bool queryPinProperties(VstInt32 index, VstPinProperties* properties, bool isOutput);
    void applyDefaults();
    // Applies the current program again without selecting it (the engine start): the preset bar shows its
    // name and keeps its modified mark.
    void reapplyCurrentProgram();
    // Clamps value to 0..1, stores it in program and applies it to the engine and the editor; returns the
    // value stored.
    float storeAndApply(CMerlowProgram* program, VstInt32 index, float value);
    // suspend and resume from inside the plug-in while the host may be processing (a pin query, a rate
    // change, the channel correction): the blocks that overlap it are silent instead of left as the host
    // passed them.
    void restart();
    // Silence on every output the host passed (the record's output count).
    void writeSilence(float** outputs, VstInt32 sampleFrames) const;
    bool openPresetStream(const char* path, const char* mode);
    size_t readPresetStream(void* buffer, size_t size);
    bool closePresetStream();
    const CParameterDescriptor& row(VstInt32 index) const
    {
        return parameterTable[parameterIndexToRow(index)];
    }
    bool validIndex(VstInt32 index) const { return index >= 0 && index < numParameters; }

    // Parameters.
    const CParameterDescriptor* parameterTable;
    int32_t numParameters;
    int32_t numHostParameters; // the ones the host names; a derived plug-in may keep the last ones internal
    int32_t numStoredParameters;
    float switchThreshold = 0.5f;
    std::unique_ptr<std::atomic<bool>[]> editing;      // a drag in the editor holds the parameter
    std::unique_ptr<std::atomic<float>[]> plainValues; // as last applied

    // The parts.
    CHostIdentity host;
    CChannelConfiguration channels;
    CProgramBank programBank;
    CPresetRecord recordFormat;
    CEngineHolder engine;
    CEditorNotifier notifier;
    CMerlowEditorHooks* editorHooks = nullptr; // the editor object, owned through AudioEffect::editor

    // One buffer per use of a record, so that no two threads ever share one.
    std::unique_ptr<uint8_t[]> presetChunkBuffer; // getChunk of a preset
    std::unique_ptr<uint8_t[]> bankChunkBuffer;   // getChunk of the bank
    std::unique_ptr<uint8_t[]> incomingChunk;     // setChunk converts a copy of the host's data here
    std::unique_ptr<uint8_t[]> presetFileBuffer;  // preset files (user-interface thread)
    std::unique_ptr<uint8_t[]> otherBuffer;       // the other compare state (user-interface thread)
    std::unique_ptr<uint8_t[]> scratchBuffer;     // the swap's copy of it
    CCompareMarks compareMarks;
    FILE* presetStream = nullptr; // the one preset file open at a time

    // Life cycle.
    std::atomic<bool> initialised{false};
    std::atomic<bool> isOpen{false};
    std::atomic<bool> isResumed{false};
    std::atomic<bool> sampleRateChanged{false};
    std::atomic<bool> firstProcessPending{false};
    std::atomic<uint32_t> restarts{0}; // counts each restart's start and end: odd while one runs
    std::atomic<bool> bypassed{false};
    std::atomic<bool> processedSinceQuery{false};
    std::atomic<bool> errorReported{false};
};
