#pragma once

#include <atomic>

// A value shared between the parameter thread and the audio thread. Every access is one whole, relaxed
// atomic load or store: no torn values, and no ordering between different fields is implied. On x86-64 a
// relaxed load or store of a double is a plain move, so the audio thread may read these once per sample.
template <typename T> class CRelaxed
{
  public:
    constexpr CRelaxed() noexcept : value(T{}) {}
    constexpr CRelaxed(T initial) noexcept : value(initial) {}
    CRelaxed(const CRelaxed&) = delete;
    CRelaxed& operator=(const CRelaxed&) = delete;

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T v) noexcept { value.store(v, std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }
    CRelaxed& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }

  private:
    std::atomic<T> value;
};
