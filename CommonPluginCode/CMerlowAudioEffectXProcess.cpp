// The audio callback of the plug-in object and what the editor's idle reads of it: the processing
// heartbeat, the errors that arose on the audio thread, and the meter peaks.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "engine/CLimiterProcessor.h"
#include "platform/Messages.h"

#include <cstdio>

namespace
{
constexpr int32_t kNoRecordedCode = -2;
} // namespace

void CMerlowAudioEffectX::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // Whatever this call changes (the channel correction restarts the engine) reaches the editor only
    // through the pending record, even when the host processes on its user-interface thread.
    CEditorNotifier::CAudioCallback callback(notifier);
    const uint32_t restartsBefore = restarts.load();
    if (firstProcessPending.exchange(false))
        checkHostChannelQuirk(inputs, outputs);
    if (!isResumed)
    {
        // Not resumed because of a restart from inside the plug-in (odd while one runs): the block is silent.
        // Suspended by the host, the buffers stay as the host passed them.
        if ((restartsBefore & 1u) != 0 || restarts.load() != restartsBefore)
            writeSilence(outputs, sampleFrames);
        return;
    }
    // With one input and two outputs both channels read input 0; with one of each the second is never read.
    const int ins = channels.getInputs();
    float* pair[2] = {inputs[0], ins < 2 ? inputs[0] : inputs[1]};
    VstInt32 rc = processAudio(pair, outputs, sampleFrames, true);
    if (rc != 0 && !errorReported)
    {
        notifier.setPendingError(rc);
        return;
    }
    processedSinceQuery = true;
}

void CMerlowAudioEffectX::writeSilence(float** outputs, VstInt32 sampleFrames) const
{
    for (VstInt32 ch = 0; ch < cEffect.numOutputs; ++ch)
        for (VstInt32 i = 0; i < sampleFrames; ++i)
            outputs[ch][i] = 0.0f;
}

bool CMerlowAudioEffectX::hasProcessedSinceQuery()
{
    if (isResumed && !bypassed)
        return processedSinceQuery.exchange(false);
    return true;
}

bool CMerlowAudioEffectX::reportFatalError(int32_t code)
{
    if (code == 0)
        return false;
    notifier.setPendingError(0);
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
    int32_t code = notifier.getPendingError();
    if (code != 0 && !errorReported)
    {
        errorReported = true;
        reportFatalError(code);
    }
}

float CMerlowAudioEffectX::getMeterValue(int index, bool* over)
{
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
    case kMeterInputL:
    case kMeterInputR:
        return v >= 1.0 ? 1.0f : 0.0f; // the input clip lights
    case kMeterReconstructionL:
    case kMeterReconstructionR:
        if (over)
            *over = v >= 0.25;
        return static_cast<float>(v);
    case kMeterOutputL:
    case kMeterOutputR:
        if (over)
            *over = v >= 1.0;
        return static_cast<float>(v * 0.25);
    default:
        return static_cast<float>(v);
    }
}
