/*
 * Joins the C record that a host holds to the C++ plug-in object behind it. The constructor fills
 * the record with the thunks and a pointer to the object; a thunk follows that pointer back and
 * calls the object. Audio and parameter access have thunks of their own, while the remaining
 * requests arrive as opcodes that dispatcher turns into method calls. In the other direction
 * callHost hands the host the same record, so it knows which plug-in is speaking. The record lives
 * inside the object, and effClose ends both.
 */
#include "vst/AudioEffect.h"

#include "vst/AEffEditor.h"

#include <cstring>

namespace
{
// The constructor stores this as an AudioEffect pointer, and a void pointer may only be cast back
// to the type it came from, so the derived class must not be named here.
AudioEffect* toObject(AEffect* e)
{
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

// The host's calls come in through these thunks. Nothing is thrown across the host interface: an exception
// that leaves the plug-in object becomes the failure answer of the call (0, 0.0 or nothing), and the host
// carries on.
VstIntPtr VSTCALL dispatchThunk(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    AudioEffect* object = toObject(e);
    if (!object)
        return 0;
    VstIntPtr result = 0;
    try
    {
        // For effClose this runs close() while the derived object is still whole; the delete comes
        // afterwards.
        result = object->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        result = 0;
    }
    if (opcode == effClose)
    {
        // The host hands the object back with effClose: it is ours to delete, and the host never touches the
        // record again. So it goes even when closing failed.
        delete object;
        // e points into the deleted object by now and must not be read. The answer is 1 whatever
        // close() did.
        return 1;
    }
    return result;
}

// When the object throws midway, the output buffers keep whatever it had written up to then.
void VSTCALL processThunk(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    try
    {
        if (AudioEffect* object = toObject(e))
            object->process(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void VSTCALL processReplacingThunk(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    try
    {
        if (AudioEffect* object = toObject(e))
            object->processReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void VSTCALL processDoubleReplacingThunk(AEffect* e, double** inputs, double** outputs, VstInt32 sampleFrames)
{
    try
    {
        if (AudioEffect* object = toObject(e))
            object->processDoubleReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void VSTCALL setParameterThunk(AEffect* e, VstInt32 index, float value)
{
    try
    {
        if (AudioEffect* object = toObject(e))
            object->setParameter(index, value);
    }
    catch (...)
    {
    }
}

float VSTCALL getParameterThunk(AEffect* e, VstInt32 index)
{
    try
    {
        AudioEffect* object = toObject(e);
        return object ? object->getParameter(index) : 0.0f;
    }
    catch (...)
    {
        return 0.0f;
    }
}
} // namespace

AudioEffect::AudioEffect(audioMasterCallback aAudioMaster, VstInt32 aNumPrograms, VstInt32 aNumParams)
    : audioMaster(aAudioMaster), numPrograms(aNumPrograms), numParams(aNumParams)
{
    // Must come before the assignments. It also zeroes the flags, so replacing, double precision,
    // chunks and editor count as absent until the setters below announce them.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchThunk;
    cEffect.process = processThunk;
    cEffect.setParameter = setParameterThunk;
    cEffect.getParameter = getParameterThunk;
    cEffect.numPrograms = aNumPrograms;
    cEffect.numParams = aNumParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingThunk;
    cEffect.processDoubleReplacing = processDoubleReplacingThunk;
}

AudioEffect::~AudioEffect()
{
    // The derived part of the plug-in is already destroyed here, so an editor's destructor must
    // not rely on it.
    delete editor;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Without a host callback the answer is 0, the same as from a host that does not know the
    // opcode.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // Checked before narrowing: where VstIntPtr has 64 bits, 4294967296 would turn into
        // program 0 by the cast alone.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        // The rate travels in the float argument, whereas the block size below comes in value.
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (editor && ptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        // Without an editor the host's pointer is still overwritten, so it does not keep an old
        // rectangle.
        if (ptr)
            *static_cast<ERect**>(ptr) = nullptr;
        return 0;
    case effEditOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    case effIdentify:
        return fourCharCode('N', 'v', 'E', 'f');
    case effGetChunk:
        // ptr is where the address of the data goes, and the result is its size in bytes. A
        // non-zero index reaches both chunk methods as true; the tests pass 1 for a single preset.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        return 0;
    }
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is set before the host is told, so a host that reads the parameter back during the
    // callback gets the new one.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::canProcessReplacing(bool state)
{
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

void AudioEffect::canDoubleReplacing(bool state)
{
    if (state)
        cEffect.flags |= effFlagsCanDoubleReplacing;
    else
        cEffect.flags &= ~effFlagsCanDoubleReplacing;
}

void AudioEffect::programsAreChunks(bool state)
{
    if (state)
        cEffect.flags |= effFlagsProgramChunks;
    else
        cEffect.flags &= ~effFlagsProgramChunks;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // The editor set last is the one the destructor deletes. The flag follows the pointer, so null
    // withdraws the editor from the host's view.
    editor = newEditor;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

VstInt32 AudioEffect::getMasterVersion()
{
    VstIntPtr version = callHost(audioMasterVersion);
    // An answer of 0, from the host or for want of a callback, counts as version 1.
    return version ? static_cast<VstInt32>(version) : 1;
}

void AudioEffect::beginEdit(VstInt32 index)
{
    // Opens a gesture that endEdit must close with the same index; the automated changes of a drag
    // belong between the two.
    callHost(audioMasterBeginEdit, index);
}

void AudioEffect::endEdit(VstInt32 index)
{
    callHost(audioMasterEndEdit, index);
}

// Defined here because the editor's header only forward-declares AudioEffect, and the call needs
// the full class. An editor made without a plug-in object does nothing.
void AEffEditor::beginEditOnEffect(VstInt32 index)
{
    if (effect)
        effect->beginEdit(index);
}

void AEffEditor::endEditOnEffect(VstInt32 index)
{
    if (effect)
        effect->endEdit(index);
}
