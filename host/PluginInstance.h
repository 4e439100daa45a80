// One VST 2.4 plug-in loaded from its library and driven the way a DAW drives it. The host side of the
// binary interface lives here and nowhere else: entry point, host callback, dispatcher calls, processing.
// Each object is used by one thread at a time. Several objects may run on several threads, as the tracks of
// a DAW do: their processing runs side by side, while everything a DAW sends from its one user-interface
// thread (creation, dispatcher calls, parameters) is sent by one object at a time.
#pragma once

#include "vst/VstAbi.h"

#include <string>
#include <vector>

namespace merlow::render
{

class CPluginInstance
{
  public:
    // Loads the library and creates the plug-in through its entry point (VSTPluginMain, else main).
    // connectedChannels is the number of input and output pins the host reports as connected.
    // Throws CRenderError (kExitPlugin) when the library cannot be loaded or is not a VST 2.4 plug-in.
    CPluginInstance(const std::string& libraryPath, int connectedChannels);
    // Suspends and closes the plug-in as far as it got; the library stays loaded.
    ~CPluginInstance();
    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;

    // Life cycle, in the order a host sends it.
    void open();
    void setSampleRate(float rate);
    void setBlockSize(int frames);
    void resume();
    void suspend();

    // Only between resume() and suspend(); buffers as the plug-in's current input and output counts.
    void processReplacing(float** inputs, float** outputs, int frames);

    int numParams() const { return effect->numParams; }
    int numInputs() const { return effect->numInputs; }
    int numOutputs() const { return effect->numOutputs; }
    int latency() const { return effect->initialDelay; }
    bool hasChunks() const { return (effect->flags & effFlagsProgramChunks) != 0; }

    std::string effectName();
    std::string vendorName();
    std::string parameterName(int index);
    std::string parameterLabel(int index);
    std::string parameterDisplay(int index);
    float parameter(int index);
    void setParameter(int index, float value);

    // Chunks: preset = the current program (index 1), otherwise the whole bank (index 0).
    // getChunk returns an empty vector when the plug-in hands out nothing.
    std::vector<unsigned char> getChunk(bool preset);
    bool setChunk(bool preset, std::vector<unsigned char> data);

    // Private Merlow calls; false when the plug-in does not answer them. readMeter is the audio side's.
    bool readMeter(int index, float& reading);
    // scalePercent: 100 or 200, or 0 for the editor's own size.
    bool renderEditor(const std::string& pngPath, int scalePercent = 0);

  private:
    static VstIntPtr VSTCALL hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);
    VstIntPtr answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr);
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    std::string readText(VstInt32 opcode, VstInt32 index);

    std::string path;
    void* library = nullptr; // never unloaded once the entry point has run
    AEffect* effect = nullptr;
    int connectedChannels;
    float sampleRate = 44100.0f;
    int blockSize = 512;
    bool isOpen = false;
    bool isResumed = false;
};

} // namespace merlow::render
