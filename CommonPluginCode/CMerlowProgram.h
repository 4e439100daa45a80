// One program: a block of a 24-byte name field followed by one normalised float per stored parameter, the
// exact bytes that preset and bank records carry.
//
// Threads: every operation may run on any thread. The block is kept as 4-byte words, each read and written
// whole (relaxed atomics): a block copied while another thread sets a value or the name gets every word
// either before or after that change, never torn. Nothing here allocates after construction.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class CMerlowProgram
{
  public:
    static constexpr int kNameSize = 24;

    explicit CMerlowProgram(int count);

    float getValue(int row) const;
    void setValue(int row, float value);

    // Copies the name, at most 23 characters, into name (room for kNameSize bytes) and ends it with a zero.
    void copyName(char* name) const;
    // Copies at most 23 characters and ends the name with a zero; the bytes after it are left as they are.
    void setName(const char* name);

    // The whole block, getBlockSize() bytes in host order.
    void setBlock(const uint8_t* source);
    void copyBlockTo(uint8_t* destination) const;

    int getBlockSize() const { return kNameSize + 4 * count; }
    int getCount() const { return count; }

  private:
    static constexpr int kNameWords = kNameSize / 4;
    // The first wordCount words of the block to or from bytes in host order.
    void copyBlockWords(uint8_t* destination, int wordCount) const;
    void setBlockWords(const uint8_t* source, int wordCount);

    std::unique_ptr<std::atomic<uint32_t>[]> words;
    int count;
};
