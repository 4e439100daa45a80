// The plug-in's programs: made once at construction, each a CMerlowProgram, never replaced. Which one is
// current is the plug-in object's program number. Any thread may read and write the programs (word by word,
// see CMerlowProgram); nothing here allocates after construction.
#pragma once

#include "CommonPluginCode/CMerlowProgram.h"

#include <memory>

class CProgramBank
{
  public:
    static constexpr int kCapacity = 64;

    // count programs (at most kCapacity) of parameterCount values each, all zero with empty names.
    CProgramBank(int count, int parameterCount);

    int getCount() const { return count; }
    // index from 0 to getCount() - 1.
    CMerlowProgram& at(int index) const { return *programs[index]; }
    // The programs in order, as the bank record reads and writes them.
    CMerlowProgram* const* all() const { return pointers; }

  private:
    std::unique_ptr<CMerlowProgram> programs[kCapacity];
    CMerlowProgram* pointers[kCapacity] = {};
    int count;
};
