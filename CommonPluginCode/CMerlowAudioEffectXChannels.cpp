// Channel configuration and host queries of the plug-in object: pin detection and properties, capabilities,
// the host channel correction and the mouse-wheel forwarding. The rules themselves are
// CChannelConfiguration's.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "vst/AEffEditor.h"

#include <cstring>

namespace
{
constexpr VstInt32 kWheelIndex = fourCharCode('s', 't', 'C', 'A');
constexpr VstIntPtr kWheelValue = fourCharCode('W', 'h', 'e', 'e');
} // namespace

bool CMerlowAudioEffectX::detectPinConfiguration(int& inCount, int& outCount)
{
    return channels.detect([this](int pin, bool isOutput)
                           { return isOutput ? isOutputConnected(pin) : isInputConnected(pin); },
                           inCount, outCount);
}

bool CMerlowAudioEffectX::updatePinConfiguration()
{
    int inCount = 0;
    int outCount = 0;
    bool changed = detectPinConfiguration(inCount, outCount);
    if (changed)
        channels.adopt(inCount, outCount);
    return changed;
}

// Runs inside the first process call after a resume, on the audio thread: the restart below switches to a
// mono engine prepared beforehand and only posts to the editor's pending record, so nothing is allocated,
// freed or drawn here. Should the prepared engine be missing, or no retire slot of the holder be free, the
// correction waits for a later block rather than allocate or free.
void CMerlowAudioEffectX::checkHostChannelQuirk(float** inputs, float** outputs)
{
    if (channels.getOutputs() != 2 || !CChannelConfiguration::isHalfSharedPair(inputs, outputs) ||
        !host.mayHalfShareMonoBuffers())
        return;
    if (!engine.hasSpare(1) || !engine.hasFreeRetireSlot())
    {
        firstProcessPending = true;
        return;
    }
    // The host keeps passing two buffers: the record's counts stay, only the first input is read and only
    // the first output written from now on.
    channels.limitToMono();
    restart();
}

// A pin query detects the connections again; a change found while processing restarts the engine with the new
// counts (on the user-interface thread, with the host possibly processing: see CEngineHolder).
bool CMerlowAudioEffectX::queryPinProperties(VstInt32 index, VstPinProperties* properties, bool isOutput)
{
    engine.reclaim();
    int inCount = 0;
    int outCount = 0;
    if (detectPinConfiguration(inCount, outCount) && isResumed)
        restart();
    return getPinProperties(isOutput ? outCount : inCount, index, properties, isOutput);
}

bool CMerlowAudioEffectX::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return queryPinProperties(index, properties, false);
}

bool CMerlowAudioEffectX::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return queryPinProperties(index, properties, true);
}

bool CMerlowAudioEffectX::getPinProperties(int numPins, VstInt32 index, VstPinProperties* properties,
                                           bool isOutput)
{
    return channels.getPinProperties(numPins, index, properties, isOutput);
}

VstInt32 CMerlowAudioEffectX::canDo(char* text)
{
    return channels.canDo(text, host);
}

VstIntPtr CMerlowAudioEffectX::vendorSpecific(VstInt32 index, VstIntPtr value, void* /*ptr*/, float opt)
{
    if (editor && index == kWheelIndex && value == kWheelValue)
        return editor->onWheel(opt) ? 1 : 0;
    return 0;
}

bool CMerlowAudioEffectX::getVendorString(char* text)
{
    std::strcpy(text, "Vela Merlow");
    return true;
}
