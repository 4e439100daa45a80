#pragma once

// Whether the engine's vector passes take their AVX2 variants. Decided once per process from the processor's
// features, by the same test on Linux and Windows; both variants give the same results bit for bit (neither
// contracts a multiply and an add), the choice only sets the speed. A plain static initializer rather than
// an ifunc: resolvers run before the sanitizer runtimes are initialised.
namespace CpuDispatch
{
inline bool useAvx2()
{
    static const bool avx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
} // namespace CpuDispatch
