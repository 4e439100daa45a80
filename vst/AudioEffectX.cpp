/*
 * Decodes the host opcodes of the 2.x extension into typed virtual calls and folds their results
 * back into the one integer the host receives. The dispatcher unpacks index, value, ptr and opt as
 * each opcode defines them, and an opcode it does not list goes on to the base class dispatcher.
 * Traffic the other way, from plug-in to host, goes through callHost and comes back as a bool, a
 * number or copied text. The editor and the host callback read here are both held by the base
 * class.
 */
#include "vst/AudioEffectX.h"

#include "vst/AEffEditor.h"

#include <cstring>

AudioEffectX::AudioEffectX(audioMasterCallback aAudioMaster, VstInt32 aNumPrograms, VstInt32 aNumParams)
    : AudioEffect(aAudioMaster, aNumPrograms, aNumParams)
{
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effProcessEvents:
        return processEvents(ptr);
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // ptr is passed on without a null test, unlike in the text queries below, so an override
        // has to expect null.
        return string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The host sends the category in value and the program in index, the reverse of the
        // method's parameter order. Without a buffer the answer is 0 and the method is not called.
        return ptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1
                                                                                                          : 0;
    case effGetInputProperties:
        return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        // Two pointers have to fit into one call, so the input arrangement travels as an integer
        // in value and the output arrangement in ptr.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
    {
        // Here value and ptr are addresses that receive pointers. The locals give the override two
        // valid places to write even when the host passes null for one, and both are handed over
        // even if the answer is 0.
        VstSpeakerArrangement* input = nullptr;
        VstSpeakerArrangement* output = nullptr;
        bool result = getSpeakerArrangement(&input, &output);
        if (value)
            *reinterpret_cast<VstSpeakerArrangement**>(value) = input;
        if (ptr)
            *static_cast<VstSpeakerArrangement**>(ptr) = output;
        return result ? 1 : 0;
    }
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // The 32-bit answer is widened with its sign, so a -1 from canDo reaches the host as -1.
        return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize:
        return getTailSize();
    case effGetParameterProperties:
        return ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
        if (editor)
        {
            // The modifier mask arrives as a float: Shift with Control is 1 + 8, sent as 9.0 and
            // stored as 9. The braces fill VstKeyCode by position, so its field order matters
            // here.
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
            return used ? 1 : 0;
        }
        return 0;
    case effSetEditKnobMode:
        return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effBeginLoadBank:
        return beginLoadBank(ptr);
    case effBeginLoadProgram:
        return beginLoadProgram(ptr);
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::getHostProductString(char* text)
{
    // The host writes at most kVstMaxProductStrLen bytes; give it room and leave the caller's text alone when
    // it does not answer.
    char buffer[256] = {};
    // The buffer starts zeroed, so a host that answers nonzero but writes nothing is also caught,
    // by the empty first byte.
    if (callHost(audioMasterGetProductString, 0, 0, buffer) == 0 || buffer[0] == 0)
        return false;
    // Ends the string even if the host filled the whole buffer; at most 255 characters and the
    // terminator are then copied to text.
    buffer[sizeof(buffer) - 1] = 0;
    std::strcpy(text, buffer);
    return true;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    char buffer[256] = {};
    if (callHost(audioMasterGetVendorString, 0, 0, buffer) == 0 || buffer[0] == 0)
        return false;
    buffer[sizeof(buffer) - 1] = 0;
    std::strcpy(text, buffer);
    return true;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    // A result of 0 cannot be told apart from a host that does not answer the call.
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

bool AudioEffectX::isInputConnected(VstInt32 input)
{
    // The host answers 0 for a connected pin.
    return audioMaster ? callHost(audioMasterPinConnected, input, 0) == 0 : true;
}

bool AudioEffectX::isOutputConnected(VstInt32 output)
{
    // The 1 in value asks about an output pin; isInputConnected sends 0 there.
    return audioMaster ? callHost(audioMasterPinConnected, output, 1) == 0 : true;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}
