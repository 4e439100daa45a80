#include "EngineTestSupport.h"
#include "engine/CLimiterEngine.h"
#include "engine/CReconstructionEstimator.h"
#include "engine/CpuDispatch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Nanoseconds per stereo frame of the whole chain, rendered in host-sized blocks of 512 frames.
namespace
{
constexpr int kBlock = 512;
constexpr int kBlocks = 64;

enum class ESetting
{
    defaults,
    meterAndAutoComp,
    dither16Type3
};

void applySetting(CLimiterEngine& engine, ESetting setting, double rate)
{
    // The plug-in's default program, shared with the engine tests.
    EngineTest::applyDefaults(engine, rate);
    if (setting == ESetting::meterAndAutoComp)
    {
        engine.setMeterMode(true);
        engine.setAutoComp(true);
    }
    if (setting == ESetting::dither16Type3)
    {
        engine.setDitherOff(false);
        engine.setWordLength(8);
        engine.setNoiseShaping(3);
        engine.setDitherDepth(1.0);
    }
}

// Music-like test material: a few partials with a slow level swell that drives the limiter, plus noise.
std::vector<float> material(int n, double phase)
{
    std::vector<float> v(n);
    std::uint32_t state = 12345;
    for (int i = 0; i < n; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double noise = (static_cast<int>(state >> 8) - (1 << 23)) / double(1 << 23);
        const double t = i / 48000.0;
        const double swell = 1.0 + 1.5 * std::sin(2.0 * M_PI * 0.7 * t + phase);
        v[i] = static_cast<float>(swell * (0.5 * std::sin(2.0 * M_PI * 110.0 * t + phase) +
                                           0.3 * std::sin(2.0 * M_PI * 1375.0 * t) + 0.1 * noise));
    }
    return v;
}

// bypass: settled in bypass, where the chain keeps running beside the bypass delay.
void renderFrames(benchmark::State& state, ESetting setting, bool silence, bool bypass = false,
                  double rate = 48000.0)
{
    CLimiterEngine engine;
    applySetting(engine, setting, rate);
    const int n = kBlock * kBlocks;
    std::vector<float> inL = silence ? std::vector<float>(n, 0.0f) : material(n, 0.0);
    std::vector<float> inR = silence ? std::vector<float>(n, 0.0f) : material(n, 1.0);
    std::vector<float> outL(kBlock), outR(kBlock);
    int block = 0;
    for (auto _ : state)
    {
        engine.processBlockStereo(inL.data() + block * kBlock, inR.data() + block * kBlock, outL.data(),
                                  outR.data(), kBlock, true, bypass);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
        block = (block + 1) % kBlocks;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The estimate alone, as the engine calls it: runs of kRunLength stereo frames of output-scaled material.
void BM_ReconstructionEstimateStereo(benchmark::State& state)
{
    constexpr int kRun = CLimiterEngine::kRunLength;
    const int n = kBlock * kBlocks;
    const std::vector<float> materialL = material(n, 0.0), materialR = material(n, 1.0);
    const std::vector<double> inL(materialL.begin(), materialL.end()),
        inR(materialR.begin(), materialR.end());
    CReconstructionEstimator left, right;
    double estimateL[kRun], estimateR[kRun];
    int start = 0;
    for (auto _ : state)
    {
        CReconstructionEstimator::estimateRunStereo(left, right, inL.data() + start, inR.data() + start,
                                                    estimateL, estimateR, kRun);
        benchmark::DoNotOptimize(estimateL);
        benchmark::DoNotOptimize(estimateR);
        start = (start + kRun) % n;
    }
    state.SetItemsProcessed(state.iterations() * kRun);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRun,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Defaults(benchmark::State& s)
{
    renderFrames(s, ESetting::defaults, false);
}
void BM_DefaultsSilence(benchmark::State& s)
{
    renderFrames(s, ESetting::defaults, true);
}
void BM_MeterModeAutoComp(benchmark::State& s)
{
    renderFrames(s, ESetting::meterAndAutoComp, false);
}
void BM_MeterModeAutoCompSilence(benchmark::State& s)
{
    renderFrames(s, ESetting::meterAndAutoComp, true);
}
void BM_Dither16Type3(benchmark::State& s)
{
    renderFrames(s, ESetting::dither16Type3, false);
}
void BM_DefaultsBypassed(benchmark::State& s)
{
    renderFrames(s, ESetting::defaults, false, true);
}
// Rate factor 4: the longest delays and level window (the material is the same samples).
void BM_Defaults192k(benchmark::State& s)
{
    renderFrames(s, ESetting::defaults, false, false, 192000.0);
}

// The compiled variants side by side (argument: 0 baseline, 1 AVX2, 2 AVX-512; a variant the processor lacks
// runs the best it has), for runs with --benchmark_enable_random_interleaving.
template <void (*Body)(benchmark::State&)> void atLevel(benchmark::State& s)
{
    CpuDispatch::limitTo(static_cast<CpuDispatch::ELevel>(s.range(0)));
    Body(s);
    CpuDispatch::limitTo(CpuDispatch::supported());
}
} // namespace

BENCHMARK(atLevel<BM_Defaults>)->Name("DefaultsAtLevel")->DenseRange(0, 2);
BENCHMARK(atLevel<BM_ReconstructionEstimateStereo>)->Name("EstimateStereoAtLevel")->DenseRange(0, 2);
BENCHMARK(atLevel<BM_MeterModeAutoComp>)->Name("MeterModeAutoCompAtLevel")->DenseRange(0, 2);
BENCHMARK(atLevel<BM_Dither16Type3>)->Name("Dither16Type3AtLevel")->DenseRange(0, 2);
BENCHMARK(BM_ReconstructionEstimateStereo);
BENCHMARK(BM_Defaults);
BENCHMARK(BM_DefaultsSilence);
BENCHMARK(BM_MeterModeAutoComp);
BENCHMARK(BM_MeterModeAutoCompSilence);
BENCHMARK(BM_Dither16Type3);
BENCHMARK(BM_DefaultsBypassed);
BENCHMARK(BM_Defaults192k);

BENCHMARK_MAIN();
