// A small VST 2.4 host for the tests: loads a plug-in library through its entry point, answers the host
// callback like a DAW (with a configurable identity and pin answers) and records what the plug-in tells it.
#pragma once

#include "vst/VstAbi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct CTestHostOptions
{
    std::string productString = "Merlow Test Host";
    std::string vendorString = "Merlow Tests";
    VstIntPtr vendorVersion = 1000;
    VstIntPtr vstVersion = 2400; // 0 plays a host that gives no version
    // Whether the host reports a pin as connected; default: pins 0 and 1 of both directions.
    std::function<bool(VstInt32 pin, bool output)> pinConnected;
};

class CTestHost
{
  public:
    // Loads the library and calls its entry point; effect() is null when the plug-in refused.
    explicit CTestHost(const std::string& libraryPath, CTestHostOptions options = {});
    // The same, with a plug-in linked into the test program itself.
    using Entry = AEffect* (*)(audioMasterCallback);
    explicit CTestHost(Entry entry, CTestHostOptions options = {});
    ~CTestHost(); // closes the plug-in (effClose) and unloads the library

    CTestHost(const CTestHost&) = delete;
    CTestHost& operator=(const CTestHost&) = delete;

    AEffect* effect() const { return aeffect; }
    const std::string& loadError() const { return error; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    // The usual start: open, sample rate, block size, resume.
    void start(float sampleRate = 48000.0f, VstInt32 blockSize = 512);
    void suspend() { dispatch(effMainsChanged, 0, 0); }
    void resume() { dispatch(effMainsChanged, 0, 1); }

    // Processes interleaved-free channel buffers in one call.
    void process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs);
    // Convenience: renders a whole signal per channel in blocks of blockSize.
    std::vector<std::vector<float>> render(const std::vector<std::vector<float>>& input, int blockSize = 512);

    void setParameter(VstInt32 index, float value) { aeffect->setParameter(aeffect, index, value); }
    float getParameter(VstInt32 index) { return aeffect->getParameter(aeffect, index); }
    std::string parameterName(VstInt32 index) { return text(effGetParamName, index); }
    std::string parameterLabel(VstInt32 index) { return text(effGetParamLabel, index); }
    std::string parameterDisplay(VstInt32 index) { return text(effGetParamDisplay, index); }
    std::string programName() { return text(effGetProgramName, 0); }
    std::string text(VstInt32 opcode, VstInt32 index);
    float readMeter(int index); // through the private meter call

    // What the plug-in reported, recorded under a lock: a plug-in may call back from several threads.
    std::vector<std::pair<VstInt32, float>> automated;
    // audioMasterBeginEdit, audioMasterAutomate and audioMasterEndEdit in the order they came.
    struct EditCall
    {
        VstInt32 opcode;
        VstInt32 index;
        float value;
    };
    std::vector<EditCall> editCalls;
    // audioMasterSizeWindow: the sizes asked for, and whether the host resizes (answers 1).
    std::vector<std::pair<VstInt32, VstInt32>> sizeWindowCalls;
    bool resizesWindow = false;
    int ioChangedCount = 0;
    CTestHostOptions options;

  private:
    static VstIntPtr VSTCALL callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                      void* ptr, float opt);
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void create(Entry entry);

    std::mutex recording;
    void* library = nullptr;
    AEffect* aeffect = nullptr;
    std::string error;
};

std::string pluginPath();     // the stereo library of this build
std::string monoPluginPath(); // the same library under its "Mono" name

// The largest magnitude of a signal's channels, from frame from on.
inline float samplePeak(const std::vector<std::vector<float>>& signal, size_t from = 0)
{
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (size_t i = from; i < channel.size(); ++i)
            peak = std::max(peak, std::fabs(channel[i]));
    return peak;
}
