// Programs, bypass, the host's state chunk and the records it carries. Any thread: some hosts send these from
// their audio thread, so none of them allocates, and what they tell the editor goes into the pending record.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "platform/Messages.h"

#include <cstring>

namespace
{
const char kVersionQuestion[] =
    "The preset you are loading was created using a newer version of this plugin\n"
    "It may load correctly, or it may not load correctly\n\n"
    "Do you want to continue loading?";
} // namespace

void CMerlowAudioEffectX::setProgram(VstInt32 program)
{
    if (program < 0 || program >= programBank.getCount())
        return;
    curProgram.store(program, std::memory_order_relaxed);
    applyProgram(&programBank.at(program));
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

VstInt32 CMerlowAudioEffectX::beginLoadBank(void* /*chunkInfo*/)
{
    return host.asksLoadQuestions() ? 1 : 0;
}

VstInt32 CMerlowAudioEffectX::beginLoadProgram(void* /*chunkInfo*/)
{
    return host.asksLoadQuestions() ? 1 : 0;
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
        recordFormat.toStored(presetChunkBuffer.get(), recordFormat.getPresetSize(), false);
        *data = presetChunkBuffer.get();
        return recordFormat.getPresetSize();
    }
    writeBankRecord(bankChunkBuffer.get());
    recordFormat.toStored(bankChunkBuffer.get(), recordFormat.getBankSize(), true);
    *data = bankChunkBuffer.get();
    return recordFormat.getBankSize();
}

VstInt32 CMerlowAudioEffectX::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    if (!data || byteSize < 1)
        return 0;
    if (!isPreset && byteSize > recordFormat.getBankSize())
        return 0;
    // A preset record longer than ours is read up to our size; a bank larger than ours is refused by the
    // reader.
    const int32_t limit = isPreset ? recordFormat.getPresetSize() : recordFormat.getBankSize();
    const int32_t size = byteSize < limit ? byteSize : limit;
    // The host's buffer stays as the host gave it: convert a copy.
    uint8_t* record = incomingChunk.get();
    std::memcpy(record, data, static_cast<size_t>(size));
    recordFormat.toHost(record, size);
    bool ok = isPreset ? readPresetRecord(record, size) : readBankRecord(record, size);
    if (!ok)
        return 0;
    notifier.programShown(true);
    return 1;
}

void CMerlowAudioEffectX::writePresetRecord(uint8_t* record)
{
    recordFormat.writePreset(record, *getCurrentProgram(), *this);
}

void CMerlowAudioEffectX::writeBankRecord(uint8_t* record)
{
    recordFormat.writeBank(record, programBank.all(), *this);
}

bool CMerlowAudioEffectX::readPresetRecord(uint8_t* record, VstInt32 size)
{
    uint32_t version = 0;
    if (!recordFormat.checkPreset(record, size, version))
        return false;
    // A record of a newer version loads only when the user agrees; declining changes nothing and succeeds.
    // The question is asked on the user-interface thread only: a chunk that arrives on another thread (the
    // audio thread of some hosts) may not wait for a dialog, and is declined.
    if (version > CPresetRecord::kFormatVersion &&
        !(notifier.onUserInterfaceThread() && !notifier.inAudioCallback() &&
          platform::askOkCancel("Warning", kVersionQuestion)))
        return true;
    CMerlowProgram* program = getCurrentProgram();
    recordFormat.readPreset(record, size, version, *program, *this);
    applyProgram(program);
    return true;
}

bool CMerlowAudioEffectX::readBankRecord(uint8_t* record, VstInt32 size)
{
    if (!recordFormat.readBank(record, size, programBank.all(), *this))
        return false;
    applyProgram(getCurrentProgram());
    return true;
}
