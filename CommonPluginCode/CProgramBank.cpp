/*
 * Creates the programs, at most kCapacity, and mirrors the owned pointers in a plain array for
 * all().
 */
#include "CommonPluginCode/CProgramBank.h"

CProgramBank::CProgramBank(int programCount, int parameterCount)
    : count(programCount < kCapacity ? programCount : kCapacity)
{
    for (int i = 0; i < count; ++i)
    {
        programs[i] = std::make_unique<CMerlowProgram>(parameterCount);
        pointers[i] = programs[i].get();
    }
}
