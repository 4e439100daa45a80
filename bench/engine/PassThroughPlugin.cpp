// A stereo VST 2.4 plug-in that copies its inputs to its outputs and does nothing else: what merlow-render
// costs without any processing, subtracted from our rows of the peer comparison the way the LV2 rows subtract
// a straight-through router. It answers only what a host asks before it processes.
#include "vst/VstAbi.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr int kChannels = 2;

VstIntPtr VSTCALL dispatch(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode)
    {
    case effClose:
        delete effect;
        return 0;
    case effGetEffectName:
        std::snprintf(static_cast<char*>(ptr), kVstMaxEffectNameLen, "Pass-Through");
        return 1;
    case effGetVendorString:
        std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "Merlow Bench");
        return 1;
    case effGetVstVersion:
        return kVstVersion;
    default:
        return 0;
    }
}

void VSTCALL setParameter(AEffect*, VstInt32, float) {}

float VSTCALL getParameter(AEffect*, VstInt32)
{
    return 0.0f;
}

void VSTCALL process(AEffect*, float** inputs, float** outputs, VstInt32 frames)
{
    for (int ch = 0; ch < kChannels; ++ch)
        if (inputs[ch] != outputs[ch])
            std::memcpy(outputs[ch], inputs[ch], sizeof(float) * size_t(frames));
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = &dispatch;
    effect->setParameter = &setParameter;
    effect->getParameter = &getParameter;
    effect->processReplacing = &process;
    effect->numPrograms = 1;
    effect->numInputs = kChannels;
    effect->numOutputs = kChannels;
    effect->flags = effFlagsCanReplacing;
    effect->ioRatio = 1.0f;
    effect->uniqueID = ('M' << 24) | ('b' << 16) | ('P' << 8) | 'T';
    effect->version = 1;
    return effect;
}
