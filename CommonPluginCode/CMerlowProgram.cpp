/*
 * Keeps the program block as one array of 4-byte atomic words, six for the name and then one per
 * parameter holding the float's bits. Single values go straight to their word, while names and
 * whole blocks pass through the two word loops at the end.
 */
#include "CommonPluginCode/CMerlowProgram.h"

#include <bit>
#include <cstring>

CMerlowProgram::CMerlowProgram(int aCount)
    : words(new std::atomic<uint32_t>[kNameWords + aCount]), count(aCount)
{
    for (int i = 0; i < kNameWords + aCount; ++i)
        words[i].store(0, std::memory_order_relaxed);
}

float CMerlowProgram::getValue(int row) const
{
    // A row outside the block reads as 0 here and is ignored by setValue; row 0 is word 6, the
    // first after the name.
    if (row < 0 || row >= count)
        return 0.0f;
    return std::bit_cast<float>(words[kNameWords + row].load(std::memory_order_relaxed));
}

void CMerlowProgram::setValue(int row, float value)
{
    if (row < 0 || row >= count)
        return;
    words[kNameWords + row].store(std::bit_cast<uint32_t>(value), std::memory_order_relaxed);
}

void CMerlowProgram::copyName(char* name) const
{
    char field[kNameSize];
    copyBlockWords(reinterpret_cast<uint8_t*>(field), kNameWords);
    // setBlock can bring in a name field without a zero, so the search stops after 23 bytes and
    // the ending is added here.
    const size_t length = strnlen(field, kNameSize - 1);
    std::memcpy(name, field, length);
    name[length] = 0;
}

void CMerlowProgram::setName(const char* name)
{
    char field[kNameSize];
    // The old field is read first because whole words are written back: setting "abc" changes
    // bytes 0 to 3 and returns bytes 4 to 23 as they were read.
    copyBlockWords(reinterpret_cast<uint8_t*>(field), kNameWords);
    const size_t length = strnlen(name, kNameSize - 1);
    std::memcpy(field, name, length);
    field[length] = 0;
    setBlockWords(reinterpret_cast<const uint8_t*>(field), kNameWords);
}

void CMerlowProgram::setBlock(const uint8_t* source)
{
    setBlockWords(source, kNameWords + count);
}

void CMerlowProgram::setBlockWords(const uint8_t* source, int wordCount)
{
    for (int i = 0; i < wordCount; ++i)
    {
        uint32_t w;
        std::memcpy(&w, source + 4 * i, 4);
        words[i].store(w, std::memory_order_relaxed);
    }
}

void CMerlowProgram::copyBlockTo(uint8_t* destination) const
{
    copyBlockWords(destination, kNameWords + count);
}

void CMerlowProgram::copyBlockWords(uint8_t* destination, int wordCount) const
{
    for (int i = 0; i < wordCount; ++i)
    {
        const uint32_t w = words[i].load(std::memory_order_relaxed);
        std::memcpy(destination + 4 * i, &w, 4);
    }
}
