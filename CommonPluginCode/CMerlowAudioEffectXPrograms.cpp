// Programs, bypass and the host's state chunk. Any thread: some hosts send them from their audio thread, so
// none of these allocates, and what they tell the editor goes into the pending record.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include <cstring>

void CMerlowAudioEffectX::setProgram(VstInt32 program)
{
    if (program < 0 || program >= programCount)
        return;
    std::atomic_ref<VstInt32>(curProgram).store(program, std::memory_order_relaxed);
    applyProgram(programs[program]);
    notifier.programShown(true);
}

void CMerlowAudioEffectX::reapplyCurrentProgram()
{
    applyProgram(getCurrentProgram());
    notifier.programShown(false);
}

void CMerlowAudioEffectX::setProgramName(char* name)
{
    getCurrentProgram()->setName(name);
    notifier.programShown(true);
}

void CMerlowAudioEffectX::getProgramName(char* name)
{
    getCurrentProgram()->copyName(name);
}

// Not reached by any host call (the indexed query answers false); kept for callers that want a program's
// name.
bool CMerlowAudioEffectX::copyProgramName(VstInt32 index, char* text) const
{
    if (index < 0 || index >= programCount)
        return false;
    programs[index]->copyName(text);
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
    bypassed = onOff;
    notifier.setBypassed(onOff);
    return true;
}

VstInt32 CMerlowAudioEffectX::getChunk(void** data, bool isPreset)
{
    if (isPreset)
    {
        writePresetRecord(presetChunkBuffer.get());
        convertRecordToStored(presetChunkBuffer.get(), presetRecordSize, false);
        *data = presetChunkBuffer.get();
        return presetRecordSize;
    }
    writeBankRecord(bankChunkBuffer.get());
    convertRecordToStored(bankChunkBuffer.get(), bankRecordSize, true);
    *data = bankChunkBuffer.get();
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
    uint8_t* record = incomingChunk.get();
    std::memcpy(record, data, static_cast<size_t>(size));
    convertRecordToHost(record, size, !isPreset);
    bool ok = isPreset ? readPresetRecord(record, size) : readBankRecord(record, size);
    if (!ok)
        return 0;
    notifier.programShown(true);
    return 1;
}
