// Channel configuration and host quirks of the plug-in object: the channel capacity (the mono build is chosen
// by the library's file name), the counts the plug-in processes, pin detection through the host's answers,
// the pin properties and capability answers, and what is known of the host that needs answers of its own.
//
// Threads: the capacity and the counts are atomics, read on any thread (the audio thread every block). They
// change on the user-interface thread, and once on the audio thread: the host channel correction. The host
// identity is fixed at construction. Nothing here allocates.
#pragma once

#include "vst/VstAbi.h"

#include <atomic>
#include <cstdint>
#include <string>

// The host as it described itself at construction.
struct CHostIdentity
{
    char productString[256] = {};
    int32_t vstVersion = 0;
    char vendorString[256] = {}; // asked for and kept, as the family always has; nothing depends on it
    int32_t vendorVersion = 0;

    // The host that hands a mono track over as two buffers of which input 0 and output 0 are one: exactly
    // this product string, from this vendor version on.
    bool mayHalfShareMonoBuffers() const;
    // The host that accepts a mono build where it asks for two inputs and two outputs.
    bool acceptsMonoAsStereo() const;
    // Hosts from VST 2.3 on get answers to the bank and program load questions.
    bool asksLoadQuestions() const { return vstVersion >= 2300; }
};

class CChannelConfiguration
{
  public:
    static constexpr int kMinChannels = 1;

    // Whether a library at this path is the mono build: "Mono" (case-sensitive) in its file name; the folders
    // it lies in do not count.
    static bool isMonoLibrary(const std::string& modulePath);
    // Input 0 and output 0 one buffer, input 1 and output 1 two: what the host channel correction looks for.
    static bool isHalfSharedPair(float* const* inputs, float* const* outputs);

    // Construction: the capacity (1 or 2), which the counts start at.
    explicit CChannelConfiguration(int capacity);

    int getMaxChannels() const { return maxChannels.load(); }
    int getInputs() const { return inputs.load(); }
    int getOutputs() const { return outputs.load(); }
    // For the rest of the object's life, one channel at most (the host channel correction).
    void limitToMono() { maxChannels = 1; }

    // The number of consecutive connected pins from pin 0 on each side, at most the capacity; a side with
    // none, or too many, keeps its present count. isConnected(pin, isOutput) asks the host. Returns whether
    // the counts differ from the present ones.
    template <class Connected> bool detect(Connected&& isConnected, int& inCount, int& outCount) const;
    // Takes the counts detect found.
    void adopt(int inCount, int outCount);

    // The host's pin-properties record for pin index of numPins on one side; false (flags 0) beyond them.
    bool getPinProperties(int numPins, VstInt32 index, VstPinProperties* properties, bool isOutput) const;
    // The answers of effCanDo that depend on the channels, and "bypass"; 0 for any other text.
    VstInt32 canDo(const char* text, const CHostIdentity& host) const;

  private:
    template <class Connected> int countConnected(Connected& isConnected, bool isOutput, int present) const;

    std::atomic<int> maxChannels;
    std::atomic<int> inputs;
    std::atomic<int> outputs;
};

template <class Connected>
int CChannelConfiguration::countConnected(Connected& isConnected, bool isOutput, int present) const
{
    const int capacity = getMaxChannels();
    int count = 0;
    if (isConnected(0, isOutput))
    {
        for (;;)
        {
            if (count >= capacity)
                break;
            ++count;
            if (!isConnected(count, isOutput))
                break;
        }
    }
    return count < 1 || count > capacity ? present : count;
}

template <class Connected>
bool CChannelConfiguration::detect(Connected&& isConnected, int& inCount, int& outCount) const
{
    inCount = countConnected(isConnected, false, getInputs());
    outCount = countConnected(isConnected, true, getOutputs());
    return inCount != getInputs() || outCount != getOutputs();
}
