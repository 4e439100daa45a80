#pragma once

// Counts calls of the global operator new between start and stop (any thread), for tests that the audio path
// allocates nothing. The replacement operators live in AllocationCounter.cpp.
namespace EngineTest
{
void startCountingAllocations();
int stopCountingAllocations(); // the number counted since start
} // namespace EngineTest
