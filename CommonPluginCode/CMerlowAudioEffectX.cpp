// Construction and life cycle of the plug-in object: open, close, suspend, resume, and the restarts a new
// sample rate or block size brings.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "CommonPluginCode/CMerlowEditorHooks.h"
#include "platform/ModulePath.h"
#include "vst/AEffEditor.h"

#include <cmath>
#include <stdexcept>

namespace
{
constexpr int32_t kNoRecordedCode = -2;
constexpr char kBankName[] = "Vela Lim";

// The pending record and the record readers are sized for at most this many parameters and programs.
VstInt32 checkedCount(VstInt32 count, int limit)
{
    if (count < 0 || count > limit)
        throw std::invalid_argument("CMerlowAudioEffectX: too many parameters or programs");
    return count;
}

std::unique_ptr<uint8_t[]> zeroedBuffer(int size)
{
    return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(size)]());
}
} // namespace

CMerlowAudioEffectX::CMerlowAudioEffectX(audioMasterCallback aAudioMaster, VstInt32 aNumPrograms,
                                         VstInt32 aNumParams, const CParameterDescriptor* table)
    : AudioEffectX(aAudioMaster, aNumPrograms, aNumParams), parameterTable(table),
      numParameters(checkedCount(aNumParams, CEditorNotifier::kMaxParameters)), numHostParameters(aNumParams),
      numStoredParameters(aNumParams),
      // The library's file name decides the mono build, once.
      channels(CChannelConfiguration::isMonoLibrary(platform::moduleFileName()) ? 1 : 2),
      programBank(checkedCount(aNumPrograms, kProgramCapacity), numStoredParameters),
      recordFormat(numStoredParameters, aNumPrograms, kBankName)
{
    getHostProductString(host.productString);
    host.vstVersion = getMasterVersion();
    getHostVendorString(host.vendorString);
    host.vendorVersion = getHostVendorVersion();

    setNumInputs(channels.getMaxChannels());
    setNumOutputs(channels.getMaxChannels());
    programsAreChunks(true);

    presetChunkBuffer = zeroedBuffer(recordFormat.getPresetSize());
    bankChunkBuffer = zeroedBuffer(recordFormat.getBankSize());
    incomingChunk = zeroedBuffer(recordFormat.getBankSize());
    presetFileBuffer = zeroedBuffer(recordFormat.getPresetSize());
    otherBuffer = zeroedBuffer(recordFormat.getPresetSize());
    scratchBuffer = zeroedBuffer(recordFormat.getPresetSize());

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
}

void CMerlowAudioEffectX::setEditorHooks(CMerlowEditorHooks* hooks)
{
    editorHooks = hooks;
    notifier.attach(hooks);
}

void CMerlowAudioEffectX::open()
{
    int32_t code = kNoRecordedCode;
    try
    {
        notifier.setReady(false);
        engine.reclaim();
        if (notifier.getPendingError() != 0)
        {
            code = notifier.getPendingError();
            reportFatalError(code);
            return;
        }
        int32_t rc = initialise(channels.getInputs(), true);
        if (rc != 0)
        {
            notifier.setReady(false);
            reportFatalError(rc);
            return;
        }
        notifier.setPendingError(0);
        initialised = true;
        isOpen = true;
        errorReported = false;
        notifier.setReady(true);
        applyDefaults();
        storeOtherState();
    }
    catch (...)
    {
        reportFatalError(code);
    }
}

void CMerlowAudioEffectX::applyDefaults()
{
    for (int i = 0; i < numParameters; ++i)
        setParameter(i, parameterTable[parameterIndexToRow(i)].defaultValue);
}

VstInt32 CMerlowAudioEffectX::initialise(int channelCount, bool fromOpen)
{
    initialised = false;
    return createEngine(channelCount, fromOpen);
}

VstInt32 CMerlowAudioEffectX::createEngine(int /*channels*/, bool /*fromOpen*/)
{
    return 0;
}

void CMerlowAudioEffectX::close()
{
    if (isResumed)
        suspend();
    notifier.setPendingError(0);
    isOpen = false;
    initialised = false;
    engine.reclaim();
}

void CMerlowAudioEffectX::suspend()
{
    notifier.setSuspended(true);
    isResumed = false;
}

void CMerlowAudioEffectX::resume()
{
    if (!isOpen || isResumed)
        return;
    // Processors replaced earlier are freed here, and a spare one made, but never from inside the audio
    // callback (the host channel correction resumes from there).
    if (!notifier.inAudioCallback())
    {
        engine.reclaim();
        prepareSpareEngine();
    }
    bool changed = updatePinConfiguration();
    VstInt32 rc = 0;
    bool ready = true;
    if (changed || sampleRateChanged || !initialised)
    {
        rc = initialise(channels.getOutputs(), false);
        initialised = rc == 0;
        ready = initialised;
        notifier.setReady(ready);
    }
    if (ready)
        rc = startEngine(channels.getOutputs(), changed);
    sampleRateChanged = false;
    if (rc == 0)
    {
        isResumed = true;
        firstProcessPending = true;
        errorReported = false;
        notifier.setSuspended(false);
    }
}

void CMerlowAudioEffectX::restart()
{
    // Ends the count even when the restart fails with an exception, which the host boundary catches.
    struct CRestartCount
    {
        std::atomic<uint32_t>& count;
        explicit CRestartCount(std::atomic<uint32_t>& aCount) : count(aCount) { ++aCount; }
        ~CRestartCount() { ++count; }
    } counting(restarts);
    suspend();
    resume();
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
            restart();
    }
}

// A new block size alone restarts the engine but keeps the processor.
void CMerlowAudioEffectX::setBlockSize(VstInt32 size)
{
    if (size == blockSize)
        return;
    blockSize = size;
    if (initialised && isResumed)
        restart();
}

void CMerlowAudioEffectX::setNoLatencyMode(bool /*on*/)
{
    if (isOpen)
        updateLatency();
}

void CMerlowAudioEffectX::setBackwardCompatibilityMode(bool /*on*/)
{
    programsAreChunks(true);
}
