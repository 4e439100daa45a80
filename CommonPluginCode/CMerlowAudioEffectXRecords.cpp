// The preset and bank records: one byte format for the host chunk, the preset files and the A/B states.
// Every 4-byte word is big-endian on disk except the 24-byte name fields, which are plain text. Records are
// built and read in host order; the conversion of whole records happens at the edges (chunks and files).
// Nothing here reads or writes beyond the data it is given, and a rejected record changes nothing.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "platform/FileAccess.h"
#include "platform/Messages.h"

#include <cstring>
#include <string>

namespace
{
constexpr int kNameWords = CMerlowProgram::kNameSize / 4;

uint32_t swapWord(uint32_t w)
{
    return ((w & 0xFF) << 24) | ((w & 0xFF00) << 8) | ((w >> 8) & 0xFF00) | (w >> 24);
}

bool hostIsLittleEndian()
{
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

// Big-endian and host order differ only on a little-endian host; there, the conversion is its own inverse.
void swapWords(uint8_t* data, int words)
{
    if (!hostIsLittleEndian())
        return;
    for (int i = 0; i < words; ++i)
    {
        uint32_t w;
        std::memcpy(&w, data + 4 * i, 4);
        w = swapWord(w);
        std::memcpy(data + 4 * i, &w, 4);
    }
}

uint32_t readWord(const uint8_t* data)
{
    uint32_t w;
    std::memcpy(&w, data, 4);
    return w;
}

void writeWord(uint8_t* data, uint32_t w)
{
    std::memcpy(data, &w, 4);
}

// Names restored from a record keep the record's bytes; a field without a terminator (only a damaged record
// has one) is ended at its last byte so that nothing reads past the 24 bytes.
void terminateName(uint8_t* field)
{
    if (std::memchr(field, 0, CMerlowProgram::kNameSize) == nullptr)
        field[CMerlowProgram::kNameSize - 1] = 0;
}

const char kVersionQuestion[] =
    "The preset you are loading was created using a newer version of this plugin\n"
    "It may load correctly, or it may not load correctly\n\n"
    "Do you want to continue loading?";
} // namespace

void CMerlowAudioEffectX::convertRecordToStored(uint8_t* record, int size, bool isBank) const
{
    swapWords(record, size / 4);
    swapWords(record + kNameFieldOffset, kNameWords);
    if (isBank)
        for (int i = 0; i < programCount; ++i)
            swapWords(record + kRecordHeaderSize + i * programBlockSize, kNameWords);
}

void CMerlowAudioEffectX::convertRecordToHost(uint8_t* record, int size, bool /*isBank*/) const
{
    // The name fields are restored by the readers, which know where they are.
    swapWords(record, size / 4);
}

void CMerlowAudioEffectX::writePresetRecord(uint8_t* record)
{
    std::memset(record, 0, static_cast<size_t>(kNameFieldOffset));
    writeWord(record, presetIdentifier);
    writeWord(record + 4, formatVersion);
    writeReservedArea(record + kReservedAreaOffset);
    getCurrentProgram()->copyBlockTo(record + kNameFieldOffset);
    convertValuesOut(record + kNameFieldOffset);
}

void CMerlowAudioEffectX::writeBankRecord(uint8_t* record)
{
    std::memset(record, 0, static_cast<size_t>(kRecordHeaderSize));
    writeWord(record, bankIdentifier);
    writeWord(record + 4, formatVersion);
    writeReservedArea(record + kReservedAreaOffset);
    std::memcpy(record + kNameFieldOffset, bankName, std::strlen(bankName));
    for (int i = 0; i < programCount; ++i)
    {
        uint8_t* block = record + kRecordHeaderSize + i * programBlockSize;
        programs[i]->copyBlockTo(block);
        convertValuesOut(block);
    }
}

bool CMerlowAudioEffectX::readPresetRecord(uint8_t* record, VstInt32 size)
{
    // A record too short to hold its name is no preset record.
    if (!record || size < kRecordHeaderSize)
        return false;
    uint32_t identifier = readWord(record);
    if (identifier != presetIdentifier && identifier != alternativePresetIdentifier)
        return false;
    uint32_t version = readWord(record + 4);
    if (version > formatVersion && !platform::askOkCancel("Warning", kVersionQuestion))
        return true;
    readReservedArea(record + kReservedAreaOffset);

    // Values the record does not hold keep what the program has.
    std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(programBlockSize)]);
    getCurrentProgram()->copyBlockTo(block.get());
    int available = size - kNameFieldOffset;
    std::memcpy(block.get(), record + kNameFieldOffset,
                static_cast<size_t>(available < programBlockSize ? available : programBlockSize));
    swapWords(block.get(), kNameWords);
    terminateName(block.get());
    convertValuesIn(version, block.get());
    getCurrentProgram()->setBlock(block.get());
    applyProgram(getCurrentProgram());
    return true;
}

bool CMerlowAudioEffectX::readBankRecord(uint8_t* record, VstInt32 size)
{
    if (!record || size < kRecordHeaderSize || size > bankRecordSize)
        return false;
    uint32_t version = readWord(record + 4);
    if (readWord(record) != bankIdentifier || version > formatVersion)
        return false;
    // Banks written with fewer parameters per program have a shorter stride; a block must still hold its
    // name.
    int stride = size == bankRecordSize ? programBlockSize : (size - kRecordHeaderSize) / programCount;
    if (stride < CMerlowProgram::kNameSize)
        return false;
    readReservedArea(record + kReservedAreaOffset);

    std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(programBlockSize)]);
    for (int i = 0; i < programCount; ++i)
    {
        programs[i]->copyBlockTo(block.get());
        std::memcpy(block.get(), record + kRecordHeaderSize + i * stride,
                    static_cast<size_t>(stride < programBlockSize ? stride : programBlockSize));
        swapWords(block.get(), kNameWords);
        terminateName(block.get());
        convertValuesIn(version, block.get());
        programs[i]->setBlock(block.get());
    }
    applyProgram(getCurrentProgram());
    return true;
}

// The base name of a preset path: between the last separator and the extension ".vpt"; a path without the
// extension gives everything after the last separator.
static std::string presetBaseName(const char* path)
{
    std::string text(path);
    size_t end = text.rfind(".vpt");
    if (end == std::string::npos)
        end = text.size();
    size_t start = text.find_last_of("\\/:", end == 0 ? 0 : end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    if (start > end)
        start = end;
    return text.substr(start, end - start);
}

bool CMerlowAudioEffectX::savePresetFile(const char* path, char* errorText)
{
    // Written beside the target and put in its place only when complete, so a failed save keeps the old
    // file; refused wherever a plain open for writing would fail, so a read-only preset stays as it is.
    platform::CFileReplacement replacement;
    std::FILE* stream = path ? replacement.begin(path) : nullptr;
    if (!stream)
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to open preset file");
        return false;
    }
    CMerlowProgram* program = getCurrentProgram();
    char previousName[CMerlowProgram::kNameSize];
    std::memcpy(previousName, program->getName(), sizeof(previousName));
    program->setName(presetBaseName(path).c_str());

    writePresetRecord(presetBuffer.get());
    convertRecordToStored(presetBuffer.get(), presetRecordSize, false);
    if (std::fwrite(presetBuffer.get(), static_cast<size_t>(presetRecordSize), 1, stream) == 1 &&
        replacement.commit())
        return true;
    program->setName(previousName);
    std::snprintf(errorText, kErrorTextSize, "%s", "Unable to write to preset file");
    return false;
}

bool CMerlowAudioEffectX::loadPresetFile(const char* path, char* errorText)
{
    if (!openPresetStream(path, "rb"))
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to open preset file");
        return false;
    }
    size_t count = readPresetStream(presetBuffer.get(), static_cast<size_t>(presetRecordSize));
    bool ok = false;
    if (count < 1)
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to read preset file");
    }
    else
    {
        convertRecordToHost(presetBuffer.get(), static_cast<int>(count), false);
        ok = readPresetRecord(presetBuffer.get(), static_cast<VstInt32>(count));
        if (!ok)
            std::snprintf(errorText, kErrorTextSize, "%s", "Unable to load incompatible preset data");
    }
    closePresetStream();
    return ok;
}

void CMerlowAudioEffectX::deletePresetFile(const char* path)
{
    if (path)
        std::remove(path);
}

bool CMerlowAudioEffectX::openPresetStream(const char* path, const char* mode)
{
    if (!path || !mode || presetStream)
        return false;
    // Preset files are read only from regular files, and opening never waits on a named pipe or a device.
    presetStream =
        std::strcmp(mode, "rb") == 0 ? platform::openRegularFileForReading(path) : std::fopen(path, mode);
    return presetStream != nullptr;
}

size_t CMerlowAudioEffectX::readPresetStream(void* buffer, size_t size)
{
    return presetStream ? std::fread(buffer, 1, size, presetStream) : 0;
}

bool CMerlowAudioEffectX::closePresetStream()
{
    if (!presetStream)
        return false;
    bool ok = std::fclose(presetStream) == 0;
    presetStream = nullptr;
    return ok;
}

void CMerlowAudioEffectX::storeOtherState()
{
    writePresetRecord(otherBuffer.get());
}

void CMerlowAudioEffectX::copyToOther()
{
    writePresetRecord(otherBuffer.get());
}

void CMerlowAudioEffectX::swapAB()
{
    std::memcpy(scratchBuffer.get(), otherBuffer.get(), static_cast<size_t>(presetRecordSize));
    writePresetRecord(otherBuffer.get());
    // The stored state went through the record's value conversion; bring it back as a reader would, so that a
    // swap there and back restores every value exactly.
    uint8_t* block = scratchBuffer.get() + kNameFieldOffset;
    convertValuesIn(formatVersion, block);
    getCurrentProgram()->setBlock(block);
    applyProgram(getCurrentProgram());
    notifyProgramShown(false);
}

void CMerlowAudioEffectX::setCompareMarks(const bool marks[2], int slot)
{
    compareMarks[0] = marks[0];
    compareMarks[1] = marks[1];
    activeSlot = slot == 1 ? 1 : 0;
}

void CMerlowAudioEffectX::getCompareMarks(bool marks[2], int& slot) const
{
    marks[0] = compareMarks[0];
    marks[1] = compareMarks[1];
    slot = activeSlot;
}
