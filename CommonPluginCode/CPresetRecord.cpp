#include "CommonPluginCode/CPresetRecord.h"

#include <cstring>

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
} // namespace

CPresetRecord::CPresetRecord(int parameters, int programs, const char* name)
    : programCount(programs), blockSize(CMerlowProgram::kNameSize + 4 * parameters)
{
    std::strncpy(bankName, name, sizeof(bankName) - 1);
}

void CPresetRecord::writePreset(uint8_t* record, const CMerlowProgram& program, CHooks& hooks) const
{
    std::memset(record, 0, static_cast<size_t>(kNameFieldOffset));
    writeWord(record, kPresetIdentifier);
    writeWord(record + 4, kFormatVersion);
    hooks.writeReservedArea(record + kReservedAreaOffset);
    program.copyBlockTo(record + kNameFieldOffset);
    hooks.convertValuesOut(record + kNameFieldOffset);
}

void CPresetRecord::writeBank(uint8_t* record, CMerlowProgram* const* programs, CHooks& hooks) const
{
    std::memset(record, 0, static_cast<size_t>(kHeaderSize));
    writeWord(record, kBankIdentifier);
    writeWord(record + 4, kFormatVersion);
    hooks.writeReservedArea(record + kReservedAreaOffset);
    std::memcpy(record + kNameFieldOffset, bankName, std::strlen(bankName));
    for (int i = 0; i < programCount; ++i)
    {
        uint8_t* block = record + kHeaderSize + i * blockSize;
        programs[i]->copyBlockTo(block);
        hooks.convertValuesOut(block);
    }
}

bool CPresetRecord::checkPreset(const uint8_t* record, int size, uint32_t& version) const
{
    // A record too short to hold its name is no preset record.
    if (!record || size < kHeaderSize)
        return false;
    const uint32_t identifier = readWord(record);
    if (identifier != kPresetIdentifier && identifier != kAlternativePresetIdentifier)
        return false;
    version = readWord(record + 4);
    return true;
}

void CPresetRecord::readPreset(const uint8_t* record, int size, uint32_t version, CMerlowProgram& program,
                               CHooks& hooks) const
{
    hooks.readReservedArea(record + kReservedAreaOffset);
    readBlock(record + kNameFieldOffset, size - kNameFieldOffset, version, program, hooks);
}

bool CPresetRecord::readBank(const uint8_t* record, int size, CMerlowProgram* const* programs,
                             CHooks& hooks) const
{
    if (!record || size < kHeaderSize || size > getBankSize())
        return false;
    const uint32_t version = readWord(record + 4);
    if (readWord(record) != kBankIdentifier || version > kFormatVersion)
        return false;
    // A bank of an earlier version holds fewer values a program, in blocks of the name and whole words; any
    // other size is a damaged bank, which would be read at offsets no writer used.
    const int stride = size == getBankSize() ? blockSize : (size - kHeaderSize) / programCount;
    if (stride < CMerlowProgram::kNameSize || (size - kHeaderSize) % programCount != 0 ||
        (stride - CMerlowProgram::kNameSize) % 4 != 0)
        return false;
    hooks.readReservedArea(record + kReservedAreaOffset);
    for (int i = 0; i < programCount; ++i)
        readBlock(record + kHeaderSize + i * stride, stride, version, *programs[i], hooks);
    return true;
}

void CPresetRecord::readBlock(const uint8_t* source, int available, uint32_t version, CMerlowProgram& program,
                              CHooks& hooks) const
{
    // Built on the stack, so that readers on any thread neither allocate nor share a buffer.
    uint8_t block[kMaxBlockSize];
    program.copyBlockTo(block);
    // Whole words only: the record was turned to host order word by word, and a value cut short keeps the
    // program's own.
    const int whole = (available < blockSize ? available : blockSize) & ~3;
    std::memcpy(block, source, static_cast<size_t>(whole > 0 ? whole : 0));
    swapWords(block, kNameWords);
    terminateName(block);
    hooks.convertValuesIn(version, block);
    program.setBlock(block);
}

void CPresetRecord::toStored(uint8_t* record, int size, bool isBank) const
{
    swapWords(record, size / 4);
    swapWords(record + kNameFieldOffset, kNameWords);
    if (isBank)
        for (int i = 0; i < programCount; ++i)
            swapWords(record + kHeaderSize + i * blockSize, kNameWords);
}

void CPresetRecord::toHost(uint8_t* record, int size) const
{
    // The name fields are restored by the readers, which know where they are.
    swapWords(record, size / 4);
}
