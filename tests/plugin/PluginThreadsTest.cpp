// The plug-in object driven from several threads at once, as hosts do: processing on one, automation on
// another, state and pin queries on a third. The ThreadSanitizer build runs these to find every field that
// two threads reach without an atomic access.
#include "CTestHost.h"
#include "InProcessEntry.h"

#include "engine/CLimiterProcessor.h"
#include "limiter/CMerlowLimiter.h"
#include "vst/MerlowExtensions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> liveProcessors{0};
std::atomic<int> madeProcessors{0};

// An engine processor that counts itself, to see that every one the plug-in replaces is freed.
template <class Processor> class CCounted : public Processor
{
  public:
    CCounted()
    {
        ++liveProcessors;
        ++madeProcessors;
    }
    ~CCounted() override { --liveProcessors; }
};

class CCountingLimiter : public CMerlowLimiter
{
  public:
    using CMerlowLimiter::CMerlowLimiter;

  protected:
    CLimiterProcessor* newProcessor(int channelCount) override
    {
        if (channelCount == 1)
            return new (std::nothrow) CCounted<CMonoLimiterProcessor>();
        return new (std::nothrow) CCounted<CStereoLimiterProcessor>();
    }
};

AEffect* countingEntry(audioMasterCallback audioMaster)
{
    return (new CCountingLimiter(audioMaster))->getAeffect();
}
} // namespace

TEST(PluginThreads, EngineReplacementUnderConcurrentUse)
{
    // A host whose pin answers keep changing makes every pin query replace the engine processor while one
    // thread processes, one automates and one reads meters.
    liveProcessors = 0;
    madeProcessors = 0;
    std::atomic<int> flip{0};
    CTestHostOptions options;
    options.pinConnected = [&flip](VstInt32 pin, bool) { return pin < 1 + (flip.load() & 1); };
    auto host = std::make_unique<CTestHost>(&countingEntry, options);
    ASSERT_NE(host->effect(), nullptr);
    host->start(48000, 128);
    AEffect* e = host->effect();

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> badBlocks{0};
    std::thread audio(
        [&]
        {
            std::vector<float> in0(128, 0.5f), in1(128, -0.5f), out0(128), out1(128);
            float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            while (!stop.load())
            {
                // Every block writes the first output, finite and within full scale, even while the engine is
                // being replaced: nothing the host passed shows through.
                std::fill(out0.begin(), out0.end(), std::numeric_limits<float>::quiet_NaN());
                e->processReplacing(e, inputs, outputs, 128);
                for (float s : out0)
                    if (!(std::fabs(s) <= 1.0f))
                    {
                        ++badBlocks;
                        break;
                    }
                ++blocks;
            }
        });
    std::thread automation(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
                e->setParameter(e, i % 14, (i % 7) / 6.0f);
        });
    // The user-interface thread: meter reads and pin queries, for as long as it takes the other threads to
    // get going.
    for (int round = 0; round < 300 || blocks.load() < 100; ++round)
    {
        for (int m = 0; m <= 8; ++m)
        {
            float value = 0;
            e->dispatcher(e, effVendorSpecific, kMerlowVendorIndex, kMerlowReadMeter, &value,
                          static_cast<float>(m));
        }
        flip.fetch_add(1);
        VstPinProperties p;
        e->dispatcher(e, round % 2 ? effGetInputProperties : effGetOutputProperties, 0, 0, &p, 0);
    }
    stop = true;
    audio.join();
    automation.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(badBlocks.load(), 0);
    EXPECT_GT(madeProcessors.load(), 100);
    // The next user-interface call frees what was replaced; the host's close frees the rest.
    VstPinProperties p;
    e->dispatcher(e, effGetOutputProperties, 0, 0, &p, 0);
    EXPECT_EQ(liveProcessors.load(), 1);
    host.reset();
    EXPECT_EQ(liveProcessors.load(), 0);
}

TEST(PluginThreads, StateAndNamesRunAgainstAutomation)
{
    CTestHost host(&inProcessEntry);
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    AEffect* e = host.effect();
    std::atomic<bool> stop{false};
    std::thread automation(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
                e->setParameter(e, i % 16, (i % 11) / 10.0f);
        });
    std::vector<uint8_t> preset;
    std::vector<uint8_t> bank;
    for (int round = 0; round < 200; ++round)
    {
        for (bool isPreset : {true, false})
        {
            void* data = nullptr;
            VstIntPtr size = host.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
            std::vector<uint8_t>& copy = isPreset ? preset : bank;
            copy.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            EXPECT_EQ(host.dispatch(effSetChunk, isPreset ? 1 : 0, size, copy.data()), 1);
        }
        char name[] = "Named while automated";
        host.dispatch(effSetProgramName, 0, 0, name);
        host.dispatch(effSetProgram, 0, round % 16);
        ASSERT_LE(host.programName().size(), 23u);
    }
    stop = true;
    automation.join();

    for (int i = 0; i < 16; ++i)
    {
        float v = host.getParameter(i);
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << i;
    }
    // Quiet again, a round trip is exact.
    void* data = nullptr;
    VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
    bank.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    ASSERT_EQ(host.dispatch(effSetChunk, 0, size, bank.data()), 1);
    size = host.dispatch(effGetChunk, 0, 0, &data);
    EXPECT_EQ(std::memcmp(data, bank.data(), bank.size()), 0);
}
