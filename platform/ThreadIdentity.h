#pragma once

#include <cstdint>

namespace platform
{

// A number that tells the calling thread apart from every other thread alive; never 0. No allocation, lock
// or system call on any thread, the host's own audio thread included (which the C++ library's thread id does
// not promise on every platform: a thread the library did not create may get its bookkeeping allocated on
// first use).
uint64_t currentThreadId();

} // namespace platform
