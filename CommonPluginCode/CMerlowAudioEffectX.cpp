// Construction, life cycle, the audio callback, error reporting and the meter read-out of the plug-in object.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "CommonPluginCode/CMerlowEditorHooks.h"
#include "engine/CLimiterProcessor.h"
#include "platform/Messages.h"
#include "platform/ModulePath.h"
#include "vst/AEffEditor.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace
{
constexpr int32_t kNoRecordedCode = -2;
} // namespace

CMerlowAudioEffectX::CMerlowAudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms,
                                         VstInt32 numParams, const CParameterDescriptor* table)
    : AudioEffectX(audioMaster, numPrograms, numParams), parameterTable(table)
{
    getHostProductString(hostProductString);
    hostVstVersion = getMasterVersion();
    getHostVendorString(hostVendorString);
    hostVendorVersion = getHostVendorVersion();

    numParameters = numParams;
    numHostParameters = numParams;
    numStoredParameters = numParams;
    programCount = numPrograms;

    // The library's own file name decides the mono build, once.
    if (platform::moduleFileName().find("Mono") != std::string::npos)
        maxChannels = 1;
    numInputs = maxChannels;
    numOutputs = maxChannels;
    setNumInputs(maxChannels);
    setNumOutputs(maxChannels);

    programsAreChunks(true);

    programBlockSize = CMerlowProgram::kNameSize + 4 * numStoredParameters;
    presetRecordSize = kNameFieldOffset + programBlockSize;
    bankRecordSize = kRecordHeaderSize + programCount * programBlockSize;
    presetBuffer.reset(new uint8_t[static_cast<size_t>(presetRecordSize)]());
    otherBuffer.reset(new uint8_t[static_cast<size_t>(presetRecordSize)]());
    scratchBuffer.reset(new uint8_t[static_cast<size_t>(presetRecordSize)]());
    bankBuffer.reset(new uint8_t[static_cast<size_t>(bankRecordSize)]());

    editing.reset(new std::atomic<bool>[static_cast<size_t>(numParameters)]);
    plainValues.reset(new std::atomic<float>[static_cast<size_t>(numParameters)]);
    for (int i = 0; i < numParameters; ++i)
    {
        editing[i] = false;
        plainValues[i] = 0.0f;
    }
}

CMerlowAudioEffectX::~CMerlowAudioEffectX()
{
    // A host may delete the plug-in with its window still open: close the window while the plug-in it reports
    // to (compare marks, program name) still exists. The editor object itself goes with the SDK part.
    if (editor && editor->isOpen())
        editor->close();
    if (isOpen)
        close();
    if (presetStream)
        closePresetStream();
    int count = numPrograms < kProgramCapacity ? numPrograms : kProgramCapacity;
    for (int i = 0; i < count; ++i)
        delete programs[i];
}

void CMerlowAudioEffectX::open()
{
    int32_t code = kNoRecordedCode;
    try
    {
        if (editorHooks)
            editorHooks->setEffectReady(false);
        engine.reclaim();
        if (pendingError != 0)
        {
            code = pendingError;
            reportFatalError(code, 457, "open():catch_all");
            return;
        }
        int32_t rc = initialise(numInputs, true);
        if (rc != 0)
        {
            if (editorHooks)
                editorHooks->setEffectReady(false);
            reportFatalError(rc, 457, "open():catch_all");
            return;
        }
        pendingError = 0;
        initialised = true;
        isOpen = true;
        errorReported = false;
        if (editorHooks)
            editorHooks->setEffectReady(true);
        applyDefaults();
        storeOtherState();
    }
    catch (...)
    {
        reportFatalError(code, 457, "open():catch_all");
    }
}

void CMerlowAudioEffectX::applyDefaults()
{
    for (int i = 0; i < numParameters; ++i)
        setParameter(i, parameterTable[parameterIndexToRow(i)].defaultValue);
}

VstInt32 CMerlowAudioEffectX::initialise(int channels, bool fromOpen)
{
    initialised = false;
    return createEngine(channels, fromOpen);
}

VstInt32 CMerlowAudioEffectX::createEngine(int /*channels*/, bool /*fromOpen*/)
{
    return 0;
}

void CMerlowAudioEffectX::close()
{
    if (isResumed)
        suspend();
    pendingError = 0;
    isOpen = false;
    initialised = false;
    engine.reclaim();
}

void CMerlowAudioEffectX::suspend()
{
    if (editorHooks)
        editorHooks->setEffectSuspended(true);
    isResumed = false;
}

void CMerlowAudioEffectX::resume()
{
    if (!isOpen || isResumed)
        return;
    prepareSpareEngine();
    bool changed = updatePinConfiguration();
    VstInt32 rc = 0;
    bool ready = true;
    if (changed || sampleRateChanged || !initialised)
    {
        rc = initialise(numOutputs, false);
        initialised = rc == 0;
        ready = initialised;
        if (editorHooks)
            editorHooks->setEffectReady(ready);
    }
    if (ready)
    {
        starting = true;
        rc = startEngine(numOutputs, changed);
        starting = false;
    }
    sampleRateChanged = false;
    blockSizeChanged = false;
    if (rc == 0)
    {
        isResumed = true;
        firstProcessPending = true;
        errorReported = false;
        if (editorHooks)
            editorHooks->setEffectSuspended(false);
    }
}

void CMerlowAudioEffectX::setSampleRate(float rate)
{
    // A host rate that is not finite and above zero (0, negative, NaN) is ignored: the previous rate stays.
    if (rate == sampleRate || !(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate = rate;
    if (initialised)
    {
        sampleRateChanged = true;
        if (isResumed)
        {
            suspend();
            resume();
        }
    }
}

void CMerlowAudioEffectX::setBlockSize(VstInt32 size)
{
    if (size == blockSize)
        return;
    blockSize = size;
    if (initialised)
    {
        blockSizeChanged = true;
        if (isResumed)
        {
            suspend();
            resume();
        }
    }
}

void CMerlowAudioEffectX::setNoLatencyMode(bool on)
{
    noLatencyMode = on;
    if (isOpen)
        updateLatency();
}

void CMerlowAudioEffectX::setBackwardCompatibilityMode(bool /*on*/)
{
    programsAreChunks(true);
}

void CMerlowAudioEffectX::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (firstProcessPending.exchange(false))
        checkHostChannelQuirk(inputs, outputs);
    if (!isResumed)
        return;
    int ins = numInputs;
    int outs = numOutputs;
    float* pair[2];
    pair[0] = inputs[0];
    pair[1] = (ins == 1 && outs == 2) || ins < 2 ? inputs[0] : inputs[1];
    if (bypassed && !processWhenBypassed)
    {
        processBypassed(pair, outputs, sampleFrames, true);
        processedSinceQuery = true;
        return;
    }
    VstInt32 rc = processAudio(pair, outputs, sampleFrames, true);
    if (rc != 0 && !errorReported)
    {
        pendingError = rc;
        return;
    }
    processedSinceQuery = true;
}

// The accumulating variant of the process path. No host call reaches it: the host's accumulating callback
// does nothing in this plug-in.
void CMerlowAudioEffectX::processAccumulating(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (!isResumed)
        return;
    float* pair[2] = {inputs[0], numInputs > 1 ? inputs[1] : inputs[0]};
    if (bypassed && !processWhenBypassed)
        processBypassed(pair, outputs, sampleFrames, false);
    else
        processAudio(pair, outputs, sampleFrames, false);
}

void CMerlowAudioEffectX::processBypassed(float** channelInputs, float** outputs, VstInt32 sampleFrames,
                                          bool replacing)
{
    for (int ch = 0; ch < numOutputs; ++ch)
    {
        for (VstInt32 i = 0; i < sampleFrames; ++i)
        {
            if (replacing)
                outputs[ch][i] = channelInputs[ch][i];
            else
                outputs[ch][i] += channelInputs[ch][i];
        }
    }
}

bool CMerlowAudioEffectX::hasProcessedSinceQuery()
{
    if (isResumed && !bypassed)
        return processedSinceQuery.exchange(false);
    return true;
}

bool CMerlowAudioEffectX::reportFatalError(int32_t code, int /*line*/, const char* /*location*/)
{
    if (code == 0)
        return false;
    pendingError = 0;
    char caption[256] = "Unknown";
    getHostProductString(caption);
    char name[256] = "MerlowBaseEffect";
    getEffectName(name);
    char text[512];
    std::snprintf(text, sizeof(text), "%s: Fatal Error Occured", name);
    if (code != kNoRecordedCode)
        platform::showMessage(caption, text);
    return true;
}

void CMerlowAudioEffectX::reportPendingError()
{
    engine.reclaim();
    int32_t code = pendingError;
    if (code != 0 && !errorReported)
    {
        errorReported = true;
        reportFatalError(code, 1003, "CommonPluginCode/CMerlowAudioEffectX");
    }
}

float CMerlowAudioEffectX::getMeterValue(int index, bool* over)
{
    engine.reclaim();
    CEngineUse use(engine);
    if (!use || !isOpen || !isResumed || bypassed)
    {
        if (over)
            *over = false;
        return 0.0f;
    }
    double v = use->getMeter(index);
    switch (index)
    {
    case 0:
    case 1:
        return v >= 1.0 ? 1.0f : 0.0f;
    case 4:
    case 5:
    case 9:
        if (over)
            *over = v >= 0.25;
        return static_cast<float>(v);
    case 6:
    case 7:
        if (over)
            *over = v >= 1.0;
        return static_cast<float>(v * 0.25);
    default:
        return static_cast<float>(v);
    }
}

void CMerlowAudioEffectX::notifyProgramShown(bool clearModifiedMark)
{
    if (editorHooks)
        editorHooks->showProgramInPresetBar(getCurrentProgram()->getName(), clearModifiedMark);
}
