#include "CommonPluginCode/CMerlowProgram.h"

#include <atomic>
#include <cstring>

CMerlowProgram::CMerlowProgram(int count)
    : block(new uint8_t[static_cast<size_t>(kNameSize + 4 * count)]()), blockSize(kNameSize + 4 * count),
      count(count)
{
}

// Parameter values may be written by host automation on one thread while another reads them: each float goes
// through an atomic reference so the access is whole. The block is allocated with new[], so every float slot
// is aligned.
float CMerlowProgram::getValue(int row) const
{
    if (row < 0 || row >= count)
        return 0.0f;
    return std::atomic_ref<float>(*slot(row)).load(std::memory_order_relaxed);
}

void CMerlowProgram::setValue(int row, float value)
{
    if (row < 0 || row >= count)
        return;
    std::atomic_ref<float>(*slot(row)).store(value, std::memory_order_relaxed);
}

void CMerlowProgram::setName(const char* name)
{
    size_t length = strnlen(name, kNameSize - 1);
    std::memcpy(block.get(), name, length);
    block[length] = 0;
}

void CMerlowProgram::setBlock(const uint8_t* source)
{
    if (source != block.get())
        std::memcpy(block.get(), source, static_cast<size_t>(blockSize));
}

void CMerlowProgram::copyBlockTo(uint8_t* destination) const
{
    std::memcpy(destination, block.get(), static_cast<size_t>(blockSize));
}

void CMerlowProgram::copyFrom(const CMerlowProgram& other)
{
    if (&other != this)
        setBlock(other.block.get());
}
