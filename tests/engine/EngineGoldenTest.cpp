#include "EngineTestSupport.h"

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
// of the sound is intended, the new values are printed by the failing cases.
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

void apply(CLimiterEngine& engine, ESetting setting, double rate)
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
        engine.setAttack(2.0 * 19.26591972 * 0.001);
        engine.setRelease(300.0 * 19.26591972 * 0.001, 0.3);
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

// Renders in blocks of changing sizes (including single samples and sizes off the run length), raises both
// gains halfway, and hashes every output sample and the meters read after each block.
std::uint64_t renderHash(ESetting setting, double rate, ELayout layout)
{
    CLimiterEngine engine;
    apply(engine, setting, rate);
    const std::vector<double> left = material(0), right = material(1);
    const std::vector<float> leftFloat(left.begin(), left.end()), rightFloat(right.begin(), right.end());
    const int n = static_cast<int>(left.size());
    std::vector<double> outL(n), outR(n);
    std::vector<float> outLFloat(n), outRFloat(n);
    static constexpr int kBlockSizes[] = {512, 37, 1, 100, 32, 255, 64, 3};
    Fnv1a hash;
    int block = 0;
    bool raised = false;
    for (int start = 0; start < n; ++block)
    {
        const int count = std::min(kBlockSizes[block % 8], n - start);
        if (!raised && start >= n / 2)
        {
            engine.setInputGain(std::pow(10.0, -0.9) * 2.0);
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
        for (int m = 0; m < CLimiterEngine::kMeterCount; ++m)
            hash.add(engine.meter(m).exchange(0.0));
        start += count;
    }
    hash.add(engine.getSmoothedInputGain());
    hash.add(engine.getSmoothedOutputGain());
    return hash.value;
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
        {S::defaults, 48000.0, L::stereoFloat, 0xb657f66f67089482ull},
        {S::defaults, 48000.0, L::stereoDouble, 0x656199760a0fa711ull},
        {S::defaults, 48000.0, L::monoFloat, 0x0732bd0828477830ull},
        {S::defaults, 96000.0, L::stereoFloat, 0x72bb5870175282b6ull},
        {S::defaults, 96000.0, L::stereoDouble, 0x7af244acfcf45365ull},
        {S::defaults, 96000.0, L::monoFloat, 0x1bfe13f9cf0450f1ull},
        {S::autoGainOff, 48000.0, L::stereoFloat, 0x0bb27879caf053dfull},
        {S::autoGainOff, 48000.0, L::stereoDouble, 0xdf99e674d272d56bull},
        {S::autoGainOff, 48000.0, L::monoFloat, 0x427e3ab0086a81e3ull},
        {S::autoGainOff, 96000.0, L::stereoFloat, 0x178ed601d9ef96d1ull},
        {S::autoGainOff, 96000.0, L::stereoDouble, 0x1a68cef7cb9147b8ull},
        {S::autoGainOff, 96000.0, L::monoFloat, 0xdbf378bc46561059ull},
        {S::enhance60, 48000.0, L::stereoFloat, 0xb06695ffb5ff59c0ull},
        {S::enhance60, 48000.0, L::stereoDouble, 0x4ca721baa02a6023ull},
        {S::enhance60, 48000.0, L::monoFloat, 0x71150bea28d22e69ull},
        {S::enhance60, 96000.0, L::stereoFloat, 0x0ac509fd2ea41459ull},
        {S::enhance60, 96000.0, L::stereoDouble, 0x02f85817ed496fa4ull},
        {S::enhance60, 96000.0, L::monoFloat, 0x71e7780fab4f0c51ull},
        {S::kneeAndSlowRelease, 48000.0, L::stereoFloat, 0xbe32dc112fa65619ull},
        {S::kneeAndSlowRelease, 48000.0, L::stereoDouble, 0x0f109a6548cb42a3ull},
        {S::kneeAndSlowRelease, 48000.0, L::monoFloat, 0x48a2d7f6e15d9275ull},
        {S::kneeAndSlowRelease, 96000.0, L::stereoFloat, 0xec33c4e243fd616eull},
        {S::kneeAndSlowRelease, 96000.0, L::stereoDouble, 0xc6c72857e9f0ed56ull},
        {S::kneeAndSlowRelease, 96000.0, L::monoFloat, 0xaa7bbb918803a1c6ull},
        {S::meterModeAutoComp, 48000.0, L::stereoFloat, 0xb99f67345915f8a1ull},
        {S::meterModeAutoComp, 48000.0, L::stereoDouble, 0x8d2f441c68a870bdull},
        {S::meterModeAutoComp, 48000.0, L::monoFloat, 0x3fc7cf2f42931984ull},
        {S::meterModeAutoComp, 96000.0, L::stereoFloat, 0xe59da9679a6c1839ull},
        {S::meterModeAutoComp, 96000.0, L::stereoDouble, 0x1521d87d1e489e22ull},
        {S::meterModeAutoComp, 96000.0, L::monoFloat, 0x1163e6e70f533942ull},
        {S::dither16Type3, 48000.0, L::stereoFloat, 0xefaed20593912212ull},
        {S::dither16Type3, 48000.0, L::stereoDouble, 0x7b55208155aba796ull},
        {S::dither16Type3, 48000.0, L::monoFloat, 0xd4cd6070984b29f2ull},
        {S::dither16Type3, 96000.0, L::stereoFloat, 0x568624da20e22cb1ull},
        {S::dither16Type3, 96000.0, L::stereoDouble, 0xad38ff6879deed20ull},
        {S::dither16Type3, 96000.0, L::monoFloat, 0x197d9dc40df909ccull},
        {S::dither24Type1, 48000.0, L::stereoFloat, 0x8ec3e4dcdc9463a3ull},
        {S::dither24Type1, 48000.0, L::stereoDouble, 0x2046e16c9045c9c3ull},
        {S::dither24Type1, 48000.0, L::monoFloat, 0xda08d31149d9de66ull},
        {S::dither24Type1, 96000.0, L::stereoFloat, 0xabb47be3203e3498ull},
        {S::dither24Type1, 96000.0, L::stereoDouble, 0x2ecd5b5887aede04ull},
        {S::dither24Type1, 96000.0, L::monoFloat, 0x124b83997a67fffcull},
        {S::meterModeAutoCompDither16, 48000.0, L::stereoFloat, 0x6ff02d9fda43d549ull},
        {S::meterModeAutoCompDither16, 48000.0, L::stereoDouble, 0xa3af7f2aabe50899ull},
        {S::meterModeAutoCompDither16, 48000.0, L::monoFloat, 0x4923c210d6430cccull},
        {S::meterModeAutoCompDither16, 96000.0, L::stereoFloat, 0x0f5777f537cbe466ull},
        {S::meterModeAutoCompDither16, 96000.0, L::stereoDouble, 0x3f1365e9fb91a84full},
        {S::meterModeAutoCompDither16, 96000.0, L::monoFloat, 0xc0be472cb9a4cbdfull},
    };
    for (const Case& c : cases)
    {
        const std::uint64_t got = renderHash(c.setting, c.rate, c.layout);
        char text[24];
        std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(got));
        EXPECT_EQ(got, c.hash) << "setting " << static_cast<int>(c.setting) << ", " << c.rate
                               << " Hz, layout " << static_cast<int>(c.layout) << ": " << text;
    }
}
} // namespace
