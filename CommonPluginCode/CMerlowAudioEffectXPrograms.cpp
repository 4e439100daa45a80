// Programs, bypass and the host's state chunk. User-interface thread.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "CommonPluginCode/CMerlowEditorHooks.h"

#include <cstring>
#include <vector>

void CMerlowAudioEffectX::setProgram(VstInt32 program)
{
    if (program < 0 || program >= programCount)
        return;
    std::atomic_ref<VstInt32>(curProgram).store(program, std::memory_order_relaxed);
    applyProgram(programs[program]);
    notifyProgramShown(!starting);
}

void CMerlowAudioEffectX::setProgramName(char* name)
{
    getCurrentProgram()->setName(name);
    notifyProgramShown(!starting);
}

void CMerlowAudioEffectX::getProgramName(char* name)
{
    const char* source = getCurrentProgram()->getName();
    size_t length = strnlen(source, CMerlowProgram::kNameSize - 1);
    std::memcpy(name, source, length);
    name[length] = 0;
}

// Not reached by any host call (the indexed query answers false); kept for callers that want a program's
// name.
bool CMerlowAudioEffectX::copyProgramName(VstInt32 index, char* text) const
{
    if (index < 0 || index >= programCount)
        return false;
    const char* source = programs[index]->getName();
    size_t length = strnlen(source, CMerlowProgram::kNameSize - 1);
    std::memcpy(text, source, length);
    text[length] = 0;
    return true;
}

VstInt32 CMerlowAudioEffectX::beginLoadBank(void* /*chunkInfo*/)
{
    return hostVstVersion >= 2300 ? 1 : 0;
}

VstInt32 CMerlowAudioEffectX::beginLoadProgram(void* /*chunkInfo*/)
{
    return hostVstVersion >= 2300 ? 1 : 0;
}

bool CMerlowAudioEffectX::setBypass(bool onOff)
{
    if (editorHooks)
        editorHooks->setEffectBypassed(onOff);
    bypassed = onOff;
    return true;
}

VstInt32 CMerlowAudioEffectX::getChunk(void** data, bool isPreset)
{
    if (isPreset)
    {
        writePresetRecord(presetBuffer.get());
        convertRecordToStored(presetBuffer.get(), presetRecordSize, false);
        *data = presetBuffer.get();
        return presetRecordSize;
    }
    writeBankRecord(bankBuffer.get());
    convertRecordToStored(bankBuffer.get(), bankRecordSize, true);
    *data = bankBuffer.get();
    return bankRecordSize;
}

VstInt32 CMerlowAudioEffectX::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    if (!data || byteSize < 1)
        return 0;
    if (!isPreset && byteSize > bankRecordSize)
        return 0;
    // A preset record longer than ours is read up to our size; a bank larger than ours is refused by the
    // reader.
    int32_t limit = isPreset ? presetRecordSize : bankRecordSize;
    int32_t size = byteSize < limit ? byteSize : limit;
    // The host's buffer stays as the host gave it: convert a copy.
    std::vector<uint8_t> record(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    convertRecordToHost(record.data(), size, !isPreset);
    bool ok = isPreset ? readPresetRecord(record.data(), size) : readBankRecord(record.data(), size);
    if (!ok)
        return 0;
    notifyProgramShown(true);
    return 1;
}
