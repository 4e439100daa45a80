// Channel configuration and host queries: pin detection, pin properties, capabilities, the one host-specific
// channel correction and the mouse-wheel forwarding.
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
    inCount = 0;
    if (isInputConnected(0))
    {
        for (;;)
        {
            if (inCount >= maxChannels)
                break;
            ++inCount;
            if (!isInputConnected(inCount))
                break;
        }
    }
    outCount = 0;
    if (isOutputConnected(0))
    {
        for (;;)
        {
            if (outCount >= maxChannels)
                break;
            ++outCount;
            if (!isOutputConnected(outCount))
                break;
        }
    }
    if (inCount < 1 || inCount > maxChannels)
        inCount = numInputs;
    if (outCount < 1 || outCount > maxChannels)
        outCount = numOutputs;
    return inCount != numInputs || outCount != numOutputs;
}

bool CMerlowAudioEffectX::updatePinConfiguration()
{
    int inCount = 0;
    int outCount = 0;
    bool changed = detectPinConfiguration(inCount, outCount);
    if (changed)
    {
        numInputs = inCount;
        numOutputs = outCount;
    }
    return changed;
}

// Runs inside the first process call after a resume, on the audio thread: the suspend and resume below switch
// to a mono engine prepared beforehand and only post to the editor's pending record, so nothing is
// allocated, freed or drawn here. Should the prepared engine be missing, or no retire slot of the holder be
// free, the correction waits for a later block rather than allocate or free.
void CMerlowAudioEffectX::checkHostChannelQuirk(float** inputs, float** outputs)
{
    if (numOutputs != 2)
        return;
    if (inputs[0] != outputs[0] || inputs[1] == outputs[1])
        return;
    if (std::strcmp(hostProductString, "Cubase VST") != 0 || hostVendorVersion < 8200)
        return;
    if (!engine.hasSpare(1) || !engine.hasFreeRetireSlot())
    {
        firstProcessPending = true;
        return;
    }
    maxChannels = 1;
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
    properties->flags = 0;
    if (index >= numPins || index < 0)
        return false;
    properties->flags = kVstPinIsActive;
    if (numPins == 2 && maxChannels > 1)
    {
        properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
        properties->arrangementType = kSpeakerArrStereo;
        if (index == 0)
        {
            std::strcpy(properties->label, isOutput ? "Stereo Out" : "Stereo In");
            properties->flags |= kVstPinIsStereo;
        }
        return true;
    }
    if (maxChannels < 2 || numPins == 1)
    {
        std::strcpy(properties->label, isOutput ? "Mono Out" : "Mono In");
        properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
        properties->arrangementType = kSpeakerArrMono;
        return true;
    }
    return false;
}

VstInt32 CMerlowAudioEffectX::canDo(char* text)
{
    if (std::strcmp(text, "1in1out") == 0)
        return minChannels < 2 ? 1 : -1;
    if (std::strcmp(text, "2in2out") == 0)
    {
        if (maxChannels > 1)
            return 1;
        return std::strcmp(hostProductString, "TCAU") == 0 ? 1 : -1;
    }
    if (std::strcmp(text, "1in2out") == 0)
        return maxChannels > 1 && minChannels < 2 ? 1 : -1;
    if (std::strcmp(text, "bypass") == 0)
        return 1;
    return 0;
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
