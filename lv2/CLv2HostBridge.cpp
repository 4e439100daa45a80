#include "lv2/CLv2HostBridge.h"

#include "vst/AudioEffect.h"

#include <cstring>

namespace merlow::lv2
{

namespace
{
// What the object is told when it asks who its host is (the host quirks it knows never match it).
constexpr char kHostProduct[] = "LV2 host";
constexpr char kHostVendor[] = "Vela Merlow";

// The questions the object asks about its host, before and after it has a bridge.
VstIntPtr identity(VstInt32 opcode, void* ptr)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), kHostProduct);
        return 1;
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), kHostVendor);
        return 1;
    default:
        return 0;
    }
}
} // namespace

VstIntPtr VSTCALL CLv2HostBridge::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt)
{
    auto* bridge = effect ? static_cast<CLv2HostBridge*>(effect->user) : nullptr;
    return bridge ? bridge->answer(opcode, index, value, ptr, opt) : identity(opcode, ptr);
}

void CLv2HostBridge::attach(AudioEffect& effect)
{
    effect.getAeffect()->user = this;
}

VstIntPtr CLv2HostBridge::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case audioMasterAutomate:
        automate(index, opt);
        return 0;
    case audioMasterBeginEdit:
        beginEdit(index);
        return 1;
    case audioMasterEndEdit:
        endEdit(index);
        return 1;
    case audioMasterSizeWindow:
        return sizeWindow(index, static_cast<int>(value)) ? 1 : 0;
    case audioMasterPinConnected:
        // 0 means connected.
        return index < channelCount ? 0 : 1;
    default:
        return identity(opcode, ptr);
    }
}

} // namespace merlow::lv2
