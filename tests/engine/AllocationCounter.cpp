/*
 * Replaces the global operator new and delete with malloc and free, counting requests while a
 * shared atomic flag is set.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
} // namespace

void EngineTest::startCountingAllocations()
{
    allocations = 0;
    counting = true;
}

int EngineTest::stopCountingAllocations()
{
    counting = false;
    return allocations.load();
}

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would wrongly throw here, so a zero size asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
