#include "EngineTestSupport.h"
#include "ReferenceChain.h"
#include "engine/CpuDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

// Bit-exact guard of the whole chain: fixed inputs through every main setting, hashed over the output bits
// and the meter readings taken after each block. Any change to the arithmetic of the signal path, however
// small, changes a hash; a change meant only to make the chain faster must keep all of them. When a change
// of the sound is intended, the new values are printed by the failing cases. The baseline, AVX2 and AVX-512
// variants of the chain each go through all of them.
namespace
{
struct Fnv1a
{
    std::uint64_t value = 0xcbf29ce484222325ull;

    template <class T> void add(T x)
    {
        unsigned char bytes[sizeof x];
        std::memcpy(bytes, &x, sizeof x);
        for (unsigned char b : bytes)
        {
            value ^= b;
            value *= 0x100000001b3ull;
        }
    }
};

enum class ESetting
{
    defaults,
    autoGainOff,
    enhance60,
    kneeAndSlowRelease,
    meterModeAutoComp,
    dither16Type3,
    dither24Type1,
    meterModeAutoCompDither16, // dither after the estimate: the path with separate dither passes
};

template <class TEngine> void apply(TEngine& engine, ESetting setting, double rate)
{
    EngineTest::applyDefaults(engine, rate);
    switch (setting)
    {
    case ESetting::defaults:
        break;
    case ESetting::autoGainOff:
        engine.setAutoGain(false);
        break;
    case ESetting::enhance60:
        engine.setSafeMode(false);
        engine.setEnhance(0.6);
        break;
    case ESetting::kneeAndSlowRelease:
        engine.setSoftKnee(6.0);
        engine.setAttack(2.0);
        engine.setRelease(300.0, 0.3);
        engine.setEnhance(1.2);
        break;
    case ESetting::meterModeAutoComp:
        engine.setMeterMode(true);
        engine.setAutoComp(true);
        break;
    case ESetting::dither16Type3:
        engine.setDitherOff(false);
        engine.setWordLength(8);
        engine.setNoiseShaping(3);
        break;
    case ESetting::dither24Type1:
        engine.setDitherOff(false);
        engine.setWordLength(0);
        engine.setNoiseShaping(1);
        engine.setDitherDepth(0.5);
        break;
    case ESetting::meterModeAutoCompDither16:
        engine.setMeterMode(true);
        engine.setAutoComp(true);
        engine.setDitherOff(false);
        engine.setWordLength(8);
        engine.setNoiseShaping(3);
        break;
    }
    engine.reset();
}

// Four segments in a row: music-like partials with a level swell, noise with transients (and a few samples
// a faulty source might send), silence, and a quarter-rate sine whose peaks fall between the samples.
std::vector<double> material(int channel)
{
    constexpr int kSegment = 6000;
    std::vector<double> v;
    v.reserve(4 * kSegment);
    const double phase = channel * 0.9;
    std::uint32_t state = 2024u + 77u * static_cast<std::uint32_t>(channel);
    auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (static_cast<int>(state >> 8) - (1 << 23)) / double(1 << 23);
    };
    for (int i = 0; i < kSegment; ++i)
    {
        const double swell = 1.0 + 1.5 * std::sin(2.0 * EngineTest::kPi * i / 4100.0 + phase);
        v.push_back(swell * (0.5 * std::sin(2.0 * EngineTest::kPi * 0.0023 * i + phase) +
                             0.3 * std::sin(2.0 * EngineTest::kPi * 0.0287 * i) + 0.1 * noise()));
    }
    for (int i = 0; i < kSegment; ++i)
    {
        double x = 0.1 * noise();
        if (i % 1499 == 700)
            x = (i / 1499) % 2 ? 1.8 : -2.4;
        v.push_back(x);
    }
    v[kSegment + 100] = std::numeric_limits<double>::quiet_NaN();
    v[kSegment + 200] = std::numeric_limits<double>::infinity();
    v[kSegment + 300] = std::numeric_limits<double>::denorm_min();
    v[kSegment + 400] = -0.0;
    v.insert(v.end(), kSegment, 0.0);
    for (int i = 0; i < kSegment; ++i)
        v.push_back(1.1 * std::sin(EngineTest::kPi * (0.5 * i + 0.25 + 0.125 * channel)));
    return v;
}

enum class ELayout
{
    stereoFloat,
    stereoDouble,
    monoFloat,
};

constexpr int kBlockSizes[] = {512, 37, 1, 100, 32, 255, 64, 3};

// Renders in blocks of changing sizes (including single samples and sizes off the run length), raises both
// gains halfway, and hashes every output sample and the meters read after each block. The outputs, left then
// right, go to outputs when asked for.
std::uint64_t renderHash(ESetting setting, double rate, ELayout layout,
                         std::vector<double>* outputs = nullptr)
{
    CLimiterEngine engine;
    apply(engine, setting, rate);
    const std::vector<double> left = material(0), right = material(1);
    const std::vector<float> leftFloat(left.begin(), left.end()), rightFloat(right.begin(), right.end());
    const int n = static_cast<int>(left.size());
    std::vector<double> outL(n), outR(n);
    std::vector<float> outLFloat(n), outRFloat(n);
    Fnv1a hash;
    int block = 0;
    bool raised = false;
    for (int start = 0; start < n; ++block)
    {
        const int count = std::min(kBlockSizes[block % 8], n - start);
        if (!raised && start >= n / 2)
        {
            engine.setInputGain(std::pow(10.0, -0.9) * 16.0);
            engine.setOutputGain(0.9);
            raised = true;
        }
        switch (layout)
        {
        case ELayout::stereoFloat:
            engine.processBlockStereo(leftFloat.data() + start, rightFloat.data() + start,
                                      outLFloat.data() + start, outRFloat.data() + start, count, true, false);
            for (int i = start; i < start + count; ++i)
            {
                hash.add(outLFloat[i]);
                hash.add(outRFloat[i]);
            }
            break;
        case ELayout::stereoDouble:
            engine.processBlockStereo(left.data() + start, right.data() + start, outL.data() + start,
                                      outR.data() + start, count, true, false);
            for (int i = start; i < start + count; ++i)
            {
                hash.add(outL[i]);
                hash.add(outR[i]);
            }
            break;
        case ELayout::monoFloat:
            engine.processBlockMono(leftFloat.data() + start, outLFloat.data() + start, count, true, false);
            for (int i = start; i < start + count; ++i)
                hash.add(outLFloat[i]);
            break;
        }
        for (int m = 0; m < kMeterCount; ++m)
            hash.add(engine.meter(m).exchange(0.0));
        start += count;
    }
    hash.add(engine.getSmoothedInputGain());
    hash.add(engine.getSmoothedOutputGain());
    if (outputs)
    {
        if (layout == ELayout::stereoDouble)
        {
            *outputs = outL;
            outputs->insert(outputs->end(), outR.begin(), outR.end());
        }
        else
        {
            outputs->assign(outLFloat.begin(), outLFloat.end());
            if (layout == ELayout::stereoFloat)
                outputs->insert(outputs->end(), outRFloat.begin(), outRFloat.end());
        }
    }
    return hash.value;
}

// The same rendering through the plain reference model, sample by sample: the gains are raised at the sample
// where the engine's first block past the middle starts. Float layouts get float input and output.
std::vector<double> renderReference(ESetting setting, double rate, ELayout layout)
{
    CReferenceChain chain;
    apply(chain, setting, rate);
    const bool floats = layout != ELayout::stereoDouble, mono = layout == ELayout::monoFloat;
    auto input = [floats](const std::vector<double>& v)
    {
        std::vector<double> out(v);
        if (floats)
            for (double& x : out)
                x = static_cast<float>(x);
        return out;
    };
    const std::vector<double> left = input(material(0)), right = input(material(1));
    const int n = static_cast<int>(left.size());
    int raiseAt = 0;
    for (int block = 0; raiseAt < n / 2; ++block)
        raiseAt += kBlockSizes[block % 8];
    std::vector<double> outL(n), outR(n);
    for (int i = 0; i < n; ++i)
    {
        if (i == raiseAt)
        {
            chain.setInputGain(std::pow(10.0, -0.9) * 16.0);
            chain.setOutputGain(0.9);
        }
        if (mono)
            chain.processMono(left[i], outL[i]);
        else
            chain.processStereo(left[i], right[i], outL[i], outR[i]);
        if (floats)
        {
            outL[i] = static_cast<float>(outL[i]);
            outR[i] = static_cast<float>(outR[i]);
        }
    }
    if (!mono)
        outL.insert(outL.end(), outR.begin(), outR.end());
    return outL;
}

TEST(LimiterEngineGolden, OutputsAndMetersAreBitExact)
{
    using S = ESetting;
    using L = ELayout;
    struct Case
    {
        ESetting setting;
        double rate;
        ELayout layout;
        std::uint64_t hash;
    } cases[] = {
        {S::defaults, 48000.0, L::stereoFloat, 0x038bd39a8cec5654ull},
        {S::defaults, 48000.0, L::stereoDouble, 0xf765b1a38a50e398ull},
        {S::defaults, 48000.0, L::monoFloat, 0x233814c818ed1b8full},
        {S::defaults, 96000.0, L::stereoFloat, 0x5a5f1b5d8a77389bull},
        {S::defaults, 96000.0, L::stereoDouble, 0x83561d6b854630dbull},
        {S::defaults, 96000.0, L::monoFloat, 0x495e6bbfe166d91eull},
        {S::autoGainOff, 48000.0, L::stereoFloat, 0x94b4e0b88f59a8cdull},
        {S::autoGainOff, 48000.0, L::stereoDouble, 0x7e1fd8fb5385bec9ull},
        {S::autoGainOff, 48000.0, L::monoFloat, 0xccfc250d1901a9c3ull},
        {S::autoGainOff, 96000.0, L::stereoFloat, 0xd6a053558917251eull},
        {S::autoGainOff, 96000.0, L::stereoDouble, 0x1cc00a6b278f8760ull},
        {S::autoGainOff, 96000.0, L::monoFloat, 0x494e90150a1ccfc0ull},
        {S::enhance60, 48000.0, L::stereoFloat, 0x61db3fbd36694c35ull},
        {S::enhance60, 48000.0, L::stereoDouble, 0x86551f9e1e79fffaull},
        {S::enhance60, 48000.0, L::monoFloat, 0xc1e7b117977ed75bull},
        {S::enhance60, 96000.0, L::stereoFloat, 0x200076fb819924ceull},
        {S::enhance60, 96000.0, L::stereoDouble, 0xbd88c8a46b19a47aull},
        {S::enhance60, 96000.0, L::monoFloat, 0x3a6c72a17792b5b7ull},
        {S::kneeAndSlowRelease, 48000.0, L::stereoFloat, 0x586ec6753b49ff0full},
        {S::kneeAndSlowRelease, 48000.0, L::stereoDouble, 0x77fd6842d284d2fcull},
        {S::kneeAndSlowRelease, 48000.0, L::monoFloat, 0xc4418e06fa3b8119ull},
        {S::kneeAndSlowRelease, 96000.0, L::stereoFloat, 0xbfedca21636f427aull},
        {S::kneeAndSlowRelease, 96000.0, L::stereoDouble, 0x4ecf88e3696ffd72ull},
        {S::kneeAndSlowRelease, 96000.0, L::monoFloat, 0xa15488895d420ad9ull},
        {S::meterModeAutoComp, 48000.0, L::stereoFloat, 0x8e0b3772a327cef0ull},
        {S::meterModeAutoComp, 48000.0, L::stereoDouble, 0x13bf68e8b585fe54ull},
        {S::meterModeAutoComp, 48000.0, L::monoFloat, 0xe30ee9d3957342cdull},
        {S::meterModeAutoComp, 96000.0, L::stereoFloat, 0x78e8b077020afff4ull},
        {S::meterModeAutoComp, 96000.0, L::stereoDouble, 0x397f325e87b5d248ull},
        {S::meterModeAutoComp, 96000.0, L::monoFloat, 0xe29e3ddba3400282ull},
        {S::dither16Type3, 48000.0, L::stereoFloat, 0x85f6d682983b8d2full},
        {S::dither16Type3, 48000.0, L::stereoDouble, 0x5bde7a452312824bull},
        {S::dither16Type3, 48000.0, L::monoFloat, 0x698cb4c5ec31506bull},
        {S::dither16Type3, 96000.0, L::stereoFloat, 0xd7f90002cca56237ull},
        {S::dither16Type3, 96000.0, L::stereoDouble, 0x923d4a708acd37a0ull},
        {S::dither16Type3, 96000.0, L::monoFloat, 0x753df5c4a7dd5825ull},
        {S::dither24Type1, 48000.0, L::stereoFloat, 0x98ec849cbd1a3f3cull},
        {S::dither24Type1, 48000.0, L::stereoDouble, 0xb373f297c6e133daull},
        {S::dither24Type1, 48000.0, L::monoFloat, 0x6408c00f07bf2ee9ull},
        {S::dither24Type1, 96000.0, L::stereoFloat, 0xcce9d3cfd4eb9f7aull},
        {S::dither24Type1, 96000.0, L::stereoDouble, 0xb4728e7787003075ull},
        {S::dither24Type1, 96000.0, L::monoFloat, 0x4591ff31d7ae75fbull},
        {S::meterModeAutoCompDither16, 48000.0, L::stereoFloat, 0xe39efd482534370dull},
        {S::meterModeAutoCompDither16, 48000.0, L::stereoDouble, 0x585e9cb65a051cc9ull},
        {S::meterModeAutoCompDither16, 48000.0, L::monoFloat, 0x47be2e0831530679ull},
        {S::meterModeAutoCompDither16, 96000.0, L::stereoFloat, 0x9e3197bb69ee05cfull},
        {S::meterModeAutoCompDither16, 96000.0, L::stereoDouble, 0x8aaa29273cc2cc01ull},
        {S::meterModeAutoCompDither16, 96000.0, L::monoFloat, 0xfb909e10c5a8c78cull},
    };
    // Every compiled variant this processor can run (CpuDispatch.h) must give the same bits.
    using CpuDispatch::ELevel;
    for (ELevel level : {ELevel::avx512, ELevel::avx2, ELevel::baseline})
    {
        if (level > CpuDispatch::supported())
            continue;
        CpuDispatch::limitTo(level);
        for (const Case& c : cases)
        {
            const std::uint64_t got = renderHash(c.setting, c.rate, c.layout);
            char text[24];
            std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(got));
            EXPECT_EQ(got, c.hash) << "variant " << static_cast<int>(level) << ", setting "
                                   << static_cast<int>(c.setting) << ", " << c.rate << " Hz, layout "
                                   << static_cast<int>(c.layout) << ": " << text;
        }
    }
    CpuDispatch::limitTo(CpuDispatch::supported());
}
} // namespace

namespace
{
// The engine against the plain reference model on the golden material, at every rate factor. The two differ
// only by the rounding of their logarithms, powers and filter sums. With dither, a sample within that
// rounding of a quantisation threshold may round the other way, and the error feedback then carries the step
// into a few following samples: there a rare difference of a few grid steps is allowed.
TEST(LimiterEngineGolden, OutputsMatchThePlainReference)
{
    using S = ESetting;
    struct Case
    {
        ESetting setting;
        double gridStep; // 0 without dither
    } cases[] = {{S::defaults, 0.0},          {S::autoGainOff, 0.0},
                 {S::enhance60, 0.0},         {S::kneeAndSlowRelease, 0.0},
                 {S::meterModeAutoComp, 0.0}, {S::dither16Type3, 0x1p-15},
                 {S::dither24Type1, 0x1p-23}, {S::meterModeAutoCompDither16, 0x1p-15}};
    for (const Case& c : cases)
        for (double rate : {48000.0, 96000.0, 192000.0})
            for (ELayout layout : {ELayout::stereoDouble, ELayout::stereoFloat, ELayout::monoFloat})
            {
                std::vector<double> engine;
                renderHash(c.setting, rate, layout, &engine);
                const std::vector<double> reference = renderReference(c.setting, rate, layout);
                ASSERT_EQ(engine.size(), reference.size());
                size_t apart = 0;
                for (size_t i = 0; i < engine.size(); ++i)
                {
                    const double difference = std::fabs(engine[i] - reference[i]);
                    if (difference <= 1e-12)
                        continue;
                    ++apart;
                    ASSERT_LE(difference, 4.0 * c.gridStep)
                        << "setting " << static_cast<int>(c.setting) << ", " << rate << " Hz, layout "
                        << static_cast<int>(layout) << ", sample " << i << ": " << engine[i] << " against "
                        << reference[i];
                }
                EXPECT_LE(apart, engine.size() / 1000) << "setting " << static_cast<int>(c.setting) << ", "
                                                       << rate << " Hz, layout " << static_cast<int>(layout);
            }
}
} // namespace
