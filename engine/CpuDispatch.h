#pragma once

// Which compiled variant of the engine's vector passes runs: the baseline, AVX2, or AVX-512 (eight lanes a
// vector in the estimate and the log-unit conversions; the rest of the chain compiled for it as it is).
// Decided once per process from the processor's features, by the same test on Linux and Windows; every
// variant gives the same results bit for bit (none contracts a multiply and an add, and every lane goes
// through the same operations in the same order), the choice only sets the speed. A plain static initializer
// rather than an ifunc: resolvers run before the sanitizer runtimes are initialised.
namespace CpuDispatch
{
enum class ELevel
{
    baseline,
    avx2,
    avx512
};

// What this processor runs.
inline ELevel supported()
{
    static const ELevel level = []
    {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512dq"))
            return ELevel::avx512;
        if (__builtin_cpu_supports("avx2"))
            return ELevel::avx2;
        return ELevel::baseline;
    }();
    return level;
}

namespace Detail
{
inline ELevel& chosen()
{
    static ELevel level = supported();
    return level;
}
} // namespace Detail

inline ELevel level()
{
    return Detail::chosen();
}
inline bool useAvx2()
{
    return level() >= ELevel::avx2;
}
inline bool useAvx512()
{
    return level() == ELevel::avx512;
}

// For tests and benchmarks, which compare the variants: runs at most level l from now on (never one the
// processor lacks). Not while any engine processes on another thread.
inline void limitTo(ELevel l)
{
    Detail::chosen() = l < supported() ? l : supported();
}
} // namespace CpuDispatch
