/*
 * Answers the host's questions about pins and abilities from the channel capacity, and holds the
 * two channel counts. The counts start at the capacity and change only through adopt; limitToMono
 * lowers the capacity alone, so the counts stay until adopt replaces them. getPinProperties takes
 * its pin count from the caller instead of reading the stored ones.
 */
#include "CommonPluginCode/CChannelConfiguration.h"

#include <cstring>

bool CHostIdentity::mayHalfShareMonoBuffers() const
{
    return std::strcmp(productString, "Cubase VST") == 0 && vendorVersion >= 8200;
}

bool CHostIdentity::acceptsMonoAsStereo() const
{
    return std::strcmp(productString, "TCAU") == 0;
}

bool CChannelConfiguration::isMonoLibrary(const std::string& modulePath)
{
#if defined(_WIN32)
    const size_t separator = modulePath.find_last_of("\\/:");
#else
    const size_t separator = modulePath.rfind('/');
#endif
    // For C:\Mono\Lim.dll the last separator is at 7, so the search starts at 8 and misses the
    // folder; a bare file name is searched from 0.
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    return modulePath.find("Mono", nameStart) != std::string::npos;
}

bool CChannelConfiguration::isHalfSharedPair(float* const* inputs, float* const* outputs)
{
    return inputs[0] == outputs[0] && inputs[1] != outputs[1];
}

CChannelConfiguration::CChannelConfiguration(int capacity)
    : maxChannels(capacity), inputs(capacity), outputs(capacity)
{
}

void CChannelConfiguration::adopt(int inCount, int outCount)
{
    inputs = inCount;
    outputs = outCount;
}

bool CChannelConfiguration::getPinProperties(int numPins, VstInt32 index, VstPinProperties* properties,
                                             bool isOutput) const
{
    const int capacity = getMaxChannels();
    properties->flags = 0;
    if (index >= numPins || index < 0)
        return false;
    properties->flags = kVstPinIsActive;
    if (numPins == 2 && capacity > 1)
    {
        properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
        properties->arrangementType = kSpeakerArrStereo;
        // Pin 0 alone carries the label and the stereo flag, which marks the first pin of a pair;
        // pin 1 succeeds with its label untouched.
        if (index == 0)
        {
            std::strcpy(properties->label, isOutput ? "Stereo Out" : "Stereo In");
            properties->flags |= kVstPinIsStereo;
        }
        return true;
    }
    // With a capacity of 1 a valid pin is described as mono even when numPins is 2.
    if (capacity < 2 || numPins == 1)
    {
        std::strcpy(properties->label, isOutput ? "Mono Out" : "Mono In");
        properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
        properties->arrangementType = kSpeakerArrMono;
        return true;
    }
    return false;
}

VstInt32 CChannelConfiguration::canDo(const char* text, const CHostIdentity& host) const
{
    const int capacity = getMaxChannels();
    if (std::strcmp(text, "1in1out") == 0)
        return kMinChannels < 2 ? 1 : -1;
    if (std::strcmp(text, "2in2out") == 0)
    {
        if (capacity > 1)
            return 1;
        // Here -1 is a definite no, while the 0 at the end means the text is not known.
        return host.acceptsMonoAsStereo() ? 1 : -1;
    }
    if (std::strcmp(text, "1in2out") == 0)
        return capacity > 1 && kMinChannels < 2 ? 1 : -1;
    if (std::strcmp(text, "bypass") == 0)
        return 1;
    return 0;
}
