// One program: a block of a 24-byte name field followed by one normalised float per stored parameter. The
// block is exactly what preset and bank records copy, so it is kept as raw bytes.
#pragma once

#include <cstdint>
#include <memory>

class CMerlowProgram
{
  public:
    static constexpr int kNameSize = 24;

    explicit CMerlowProgram(int count);

    // Any thread: a value is one float, read and written whole.
    float getValue(int row) const;
    void setValue(int row, float value);

    const char* getName() const { return reinterpret_cast<const char*>(block.get()); }
    // Copies at most 23 characters and ends the name with a zero; the bytes after it are left as they are.
    void setName(const char* name);

    void setBlock(const uint8_t* source);
    void copyBlockTo(uint8_t* destination) const;
    void copyFrom(const CMerlowProgram& other);

    const uint8_t* data() const { return block.get(); }
    int getBlockSize() const { return blockSize; }
    int getCount() const { return count; }

  private:
    float* slot(int row) const { return reinterpret_cast<float*>(block.get() + kNameSize) + row; }

    std::unique_ptr<uint8_t[]> block;
    int blockSize;
    int count;
};
