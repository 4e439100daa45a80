// The one byte format of the plug-in state: the host chunk, the preset files and, in host byte order, the A/B
// compare states. A preset record holds one program, a bank record all of them:
//   preset  identifier 9001 (2001 also read) | version | 256-byte reserved area | program block
//   bank    identifier 9002 | version | reserved area | 24-byte bank name | one program block per program
// A program block is a 24-byte name field and one float per parameter. Every 4-byte word is big-endian as
// stored, except the name fields, which are plain text. Records are built and read in host order; toStored
// and toHost convert whole records at the edges (chunks and files).
//
// Pure: no plug-in object, no file, no question to the user. Never allocates and never reads or writes beyond
// the sizes it is given; a refused record changes nothing. Any thread; the caller owns every buffer, and the
// programs it reads or fills are read and written word by word.
#pragma once

#include "CommonPluginCode/CMerlowProgram.h"

#include <cstdint>

class CPresetRecord
{
  public:
    static constexpr int kHeaderSize = 288; // identifier, version, reserved area, name field
    static constexpr int kReservedAreaOffset = 8;
    static constexpr int kReservedAreaSize = 256;
    static constexpr int kNameFieldOffset = 264;
    static constexpr uint32_t kPresetIdentifier = 9001;
    static constexpr uint32_t kAlternativePresetIdentifier = 2001; // read in preset records, never written
    static constexpr uint32_t kBankIdentifier = 9002;
    static constexpr uint32_t kFormatVersion = 1; // a record of a higher version is newer than this plug-in
    static constexpr int kMaxParameters = 64;
    static constexpr int kMaxBlockSize = CMerlowProgram::kNameSize + 4 * kMaxParameters;

    // What a plug-in adds to the format: value conversions of a program block and the reserved area. Called
    // on the thread that reads or writes the record.
    class CHooks
    {
      public:
        // After a block has been read from a record of the given version / before a block is stored.
        virtual void convertValuesIn(uint32_t version, uint8_t* block) = 0;
        virtual void convertValuesOut(uint8_t* block) = 0;
        // The reserved area after it has been zeroed / of a record being read.
        virtual void writeReservedArea(uint8_t* area) = 0;
        virtual void readReservedArea(const uint8_t* area) = 0;

      protected:
        ~CHooks() = default;
    };

    // parameterCount at most kMaxParameters; bankName at most 23 characters.
    CPresetRecord(int parameterCount, int programCount, const char* bankName);

    int getBlockSize() const { return blockSize; }
    int getPresetSize() const { return kNameFieldOffset + blockSize; }
    int getBankSize() const { return kHeaderSize + programCount * blockSize; }

    // Builds a record of the given program, or of all programCount programs.
    void writePreset(uint8_t* record, const CMerlowProgram& program, CHooks& hooks) const;
    void writeBank(uint8_t* record, CMerlowProgram* const* programs, CHooks& hooks) const;

    // Whether size bytes hold a preset record this format reads; its version comes back.
    bool checkPreset(const uint8_t* record, int size, uint32_t& version) const;
    // Loads a checked preset record into program. Values the record is too short to hold keep the program's.
    void readPreset(const uint8_t* record, int size, uint32_t version, CMerlowProgram& program,
                    CHooks& hooks) const;
    // Checks a bank record and loads it into all programs; false, nothing changed, when it is refused (wrong
    // identifier, newer version, larger than a bank of this plug-in or too short for a block of each
    // program). A shorter bank has a shorter stride: banks written with fewer parameters per program.
    bool readBank(const uint8_t* record, int size, CMerlowProgram* const* programs, CHooks& hooks) const;

    // Host order to stored order and back, in place. size is the record's byte count.
    void toStored(uint8_t* record, int size, bool isBank) const;
    void toHost(uint8_t* record, int size) const;

  private:
    // Loads one block from a record into program, after the name and the values are in host form.
    void readBlock(const uint8_t* source, int available, uint32_t version, CMerlowProgram& program,
                   CHooks& hooks) const;

    int programCount;
    int blockSize;
    char bankName[CMerlowProgram::kNameSize] = {};
};
