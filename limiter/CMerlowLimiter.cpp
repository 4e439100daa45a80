/*
 * Connects the limiter engine to the host's plug-in interface. createEngine installs a processor
 * for the channel count, and startEngine then gives it the sample rate, resets it and applies the
 * current program, because a new engine has none of the settings yet. applyParameter turns a
 * normalised value into its plain unit, stores it and passes it to the engine. It reaches the
 * engine through a CEngineUse, as processAudio does, so a replaced processor is not released while
 * one of them still holds it. Without an engine, audio is silent and parameters are only stored.
 */
#include "limiter/CMerlowLimiter.h"

#include "CommonPluginCode/CMerlowEditorHooks.h"
#include "engine/CLimiterEngine.h"
#include "engine/CLimiterProcessor.h"
#include "limiter/LimiterEditorFactory.h"
#include "limiter/LimiterParameters.h"
#include "limiter/LimiterSpecialDisplay.h"
#include "vst/MerlowExtensions.h"

#include <cmath>
#include <cstring>
#include <new>
#include <thread>

namespace
{
constexpr int kProgramCount = 16;
constexpr int kDitherModeRow = kDitherMode;

// The values follow the name as consecutive floats, so row 2 starts 8 bytes after it. The block is
// raw bytes, and the callers copy with memcpy instead of reading through this pointer.
float* blockValue(uint8_t* block, int row)
{
    return reinterpret_cast<float*>(block + CMerlowProgram::kNameSize) + row;
}
} // namespace

CMerlowLimiter::CMerlowLimiter(audioMasterCallback aAudioMaster)
    : CMerlowAudioEffectX(aAudioMaster, kProgramCount, kLimiterParameterCount, kLimiterParameterTable)
{
    for (int i = 0; i < kProgramCount; ++i)
    {
        // Every program starts from the table's defaults, named "Default 1" to "Default 16".
        CMerlowProgram& program = programBank.at(i);
        for (int p = 0; p < numStoredParameters; ++p)
            program.setValue(p, kLimiterParameterTable[p].defaultValue);
        char name[32];
        std::snprintf(name, sizeof(name), "Default %d", i + 1);
        program.setName(name);
    }
    canProcessReplacing(true);
    canDoubleReplacing(false);
    setUniqueID(fourCharCode('M', 'L', 'N', 'T'));
    numHostParameters = numParameters - 2;

    // Without an editor the hooks stay unset too, which is why vendorSpecific tests them before
    // asking for a picture.
    CLimiterEditorParts parts = createLimiterEditor(this);
    if (parts.editor)
    {
        setEditor(parts.editor);
        setEditorHooks(parts.hooks);
    }
}

CMerlowLimiter::~CMerlowLimiter() = default;

bool CMerlowLimiter::getEffectName(char* name)
{
    std::strcpy(name, "Merlow Limiter Native");
    return true;
}

bool CMerlowLimiter::getProductString(char* text)
{
    std::strcpy(text, "Merlow Limiter Native");
    return true;
}

// Relies on the order of the parameter indices: whatever comes after kDitherDepth is refused, so a
// new automatable parameter has to stand before it.
bool CMerlowLimiter::canParameterBeAutomated(VstInt32 index)
{
    return index >= 0 && index <= kDitherDepth;
}

VstIntPtr CMerlowLimiter::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // For this index, value selects the request, opt carries its number as a float and ptr the
    // data: a float to fill for a meter, a file name for a screenshot. An unknown request or a
    // null ptr gives 0.
    if (index == kMerlowVendorIndex)
    {
        if (value == kMerlowReadMeter && ptr)
        {
            *static_cast<float*>(ptr) = getMeterValue(static_cast<int>(opt));
            return 1;
        }
        if (value == kMerlowScreenshot && ptr)
            return editorHooks &&
                           editorHooks->renderEditorPng(static_cast<const char*>(ptr), static_cast<int>(opt))
                       ? 1
                       : 0;
        return 0;
    }
    return CMerlowAudioEffectX::vendorSpecific(index, value, ptr, opt);
}

// Audio thread. The use is taken before the running state is read again, so a processor that a pin query on
// another thread is still starting is never processed.
VstInt32 CMerlowLimiter::processAudio(float** channelInputs, float** outputs, VstInt32 sampleFrames,
                                      bool replacing)
{
    CEngineUse use(engine);
    // The outputs are filled with silence so that the host does not play whatever its buffers held
    // before.
    if (!use || !isResumed)
    {
        writeSilence(outputs, sampleFrames);
        return 0;
    }
    CLimiterEngine& e = use->getEngine();
    // The number of outputs decides; any layout without exactly two takes the mono path and
    // touches only the first buffers.
    if (channels.getOutputs() == 2)
        e.processBlockStereo(channelInputs[0], channelInputs[1], outputs[0], outputs[1], sampleFrames,
                             replacing, bypassed);
    else
        e.processBlockMono(channelInputs[0], outputs[0], sampleFrames, replacing, bypassed);
    return 0;
}

void CMerlowLimiter::updateLatency()
{
    int rate = static_cast<int>(sampleRate);
    // The delay grows with the rate factor: at factor 2 it is twice kLatencyAtRateFactor1.
    // ioChanged() follows so that the host is told about the new value.
    setInitialDelay(CLimiterEngine::rateFactorFor(rate) * CLimiterEngine::kLatencyAtRateFactor1);
    ioChanged();
}

// The nothrow form gives null instead of an exception, which createEngine turns into its error
// code.
CLimiterProcessor* CMerlowLimiter::newProcessor(int channelCount)
{
    if (channelCount == 1)
        return new (std::nothrow) CMonoLimiterProcessor();
    return new (std::nothrow) CStereoLimiterProcessor();
}

void CMerlowLimiter::prepareSpareEngine()
{
    // The host channel correction switches to a mono engine from inside a process call; it is made here, on
    // the user-interface thread, for the hosts that may need it.
    if (host.mayHalfShareMonoBuffers() && channels.getMaxChannels() > 1 && channels.getOutputs() == 2 &&
        !engine.hasSpare(1))
        engine.setSpare(newProcessor(1), 1);
}

VstInt32 CMerlowLimiter::createEngine(int channelCount, bool /*fromOpen*/)
{
    // Spares are filed under 1 or 2, and every count other than 1 is treated as stereo, as in
    // newProcessor.
    const int count = channelCount == 1 ? 1 : 2;
    const bool inCallback = notifier.inAudioCallback();
    // Inside the audio callback (the channel correction) only the engine prepared on the user-interface
    // thread may be used; should a pin query on another thread have taken it or the last free retire slot
    // meanwhile, the correction fails rather than allocate or free here.
    CLimiterProcessor* processor = engine.takeSpare(count);
    if (!processor && inCallback)
        return kEngineAllocationFailed;
    if (!processor)
        processor = newProcessor(channelCount);
    while (!engine.replace(processor))
    {
        if (inCallback)
        {
            // The processor goes back as the spare, so a later correction can still use it and
            // nothing is freed in the callback.
            engine.setSpare(processor, count);
            return kEngineAllocationFailed;
        }
        // Every retire slot is taken by processors that some use still holds; they are released within one
        // process call.
        engine.reclaim();
        std::this_thread::yield();
    }
    // A null from newProcessor passes through the loop above as well and is reported here, before
    // the channel layout is changed.
    if (!processor)
        return kEngineAllocationFailed;
    notifier.setChannelLayout(channelCount);
    notifier.setReconControlsHidden(false);
    return 0;
}

VstInt32 CMerlowLimiter::startEngine(int /*channels*/, bool channelsChanged)
{
    {
        // The inner block ends this use before the program is applied, since applyParameter takes
        // one of its own.
        CEngineUse use(engine);
        if (!use)
            return kEngineAllocationFailed;
        use->setSampleRate(sampleRate);
        use->reset();
    }
    reapplyCurrentProgram();
    updateLatency();
    if (channelsChanged)
        ioChanged();
    return 0;
}

void CMerlowLimiter::applyParameter(VstInt32 index, float v)
{
    const CParameterDescriptor& d = kLimiterParameterTable[index];
    float plain = normalisedToPlain(v, d.minimum, d.maximum, d.curve, true);
    // Stored before the engine is looked for, so that texts and later reads have the value even
    // when there is no engine.
    plainValues[index].store(plain, std::memory_order_relaxed);

    CEngineUse use(engine);
    if (!use)
        return;
    CLimiterEngine& e = use->getEngine();
    switch (index)
    {
    case kInputGain:
        e.setInputGainDb(plain);
        break;
    case kAttack:
        e.setAttack(plain);
        break;
    case kRelease:
    {
        // One control drives two engine values: the same normalised position is also scaled by the
        // range of the Release2 row, and both are set together.
        const CParameterDescriptor& r2 = kLimiterParameterTable[kRelease2];
        float offset = normalisedToPlain(v, r2.minimum, r2.maximum, r2.curve, true);
        e.setRelease(plain, offset);
        break;
    }
    case kSoftKnee:
        e.setSoftKnee(plain);
        break;
    case kEnhance:
        // Scales the table's range down for the engine: 50 becomes 0.5.
        e.setEnhance(plain * 0.01);
        break;
    case kOutputGain:
        e.setOutputGainDb(plain);
        break;
    case kAutoGain:
        e.setAutoGain(plain >= 0.5f);
        break;
    case kSafeMode:
        e.setSafeMode(plain >= 0.5f);
        break;
    case kMeterMode:
        e.setMeterMode(plain >= 0.5f);
        break;
    case kAutoComp:
        e.setAutoComp(plain >= 0.5f);
        break;
    case kDitherMode:
        // Tests the normalised value, not the plain one, in three zones. Below 0.33 and above 0.66
        // dither is on, with different word lengths; the middle, where both 0.5 and 0.45 fall,
        // turns it off.
        if (v < 0.33f)
        {
            e.setDitherOff(false);
            e.setWordLength(0);
        }
        else if (v > 0.66f)
        {
            e.setDitherOff(false);
            e.setWordLength(8);
        }
        else
        {
            e.setDitherOff(true);
        }
        break;
    case kDitherType:
        // The cast drops the fraction, so 2.9 selects type 2.
        e.setNoiseShaping(static_cast<int>(plain));
        break;
    case kDitherDepth:
        e.setDitherDepth(plain * 0.1);
        break;
    default:
        // Peak Hold, Release2 and About Box reach no engine setter.
        break;
    }
}

// The last argument is the capacity given for the text, so the caller's buffer must hold four
// times kVstMaxParamStrLen characters.
bool CMerlowLimiter::getSpecialDisplay(VstInt32 index, float value, char* text)
{
    return limiterSpecialDisplay(index, value, getPlainValue(kDitherType), getParameter(kDitherType),
                                 getPlainValue(kDitherDepth), text, kVstMaxParamStrLen * 4);
}

// Dither Mode's middle state is 0.5 in a program and 0.45 in a record.
void CMerlowLimiter::convertValuesIn(uint32_t /*version*/, uint8_t* block)
{
    float* v = blockValue(block, kDitherModeRow);
    float value;
    std::memcpy(&value, v, sizeof(value));
    // Snaps to one of three exact states, so 0.45 from a record becomes 0.5, and a value such as
    // 0.7 becomes 1.
    value = value > 0.66f ? 1.0f : value < 0.33f ? 0.0f : 0.5f;
    std::memcpy(v, &value, sizeof(value));
}

void CMerlowLimiter::convertValuesOut(uint8_t* block)
{
    float* v = blockValue(block, kDitherModeRow);
    float value;
    std::memcpy(&value, v, sizeof(value));
    // Uses the same limits as convertValuesIn, so a value written here and read back lands in the
    // same state: 0.5 goes out as 0.45 and returns as 0.5.
    value = value > 0.66f ? 1.0f : value < 0.33f ? 0.0f : 0.45f;
    std::memcpy(v, &value, sizeof(value));
}
