// What a host cannot see from outside: the audio path allocates nothing, and the engine processor can be
// replaced by pin queries and the channel correction while other threads process, automate and read meters.
#include "CTestHost.h"
#include "AllocationCounter.h"
#include "InProcessEntry.h"

#include "vst/MerlowExtensions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(InProcessRealtime, ProcessingAllocatesNothing)
{
    CTestHost host(&inProcessEntry);
    ASSERT_NE(host.effect(), nullptr);
    host.start(48000, 256);
    // Every stage in use: Auto Comp, Meter Mode, enhance, dither with shaping.
    for (auto [index, value] : {std::pair{8, 1.0f}, {9, 1.0f}, {4, 0.6f}, {11, 1.0f}, {12, 0.75f}})
        host.setParameter(index, value);
    std::vector<std::vector<float>> in(2, std::vector<float>(256));
    std::vector<std::vector<float>> out(2, std::vector<float>(256));
    for (size_t i = 0; i < 256; ++i)
        in[0][i] = in[1][i] = (i % 17) * 0.3f - 2.0f;
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    AEffect* e = host.effect();
    e->processReplacing(e, inputs, outputs, 256); // the first block runs the host channel check
    EngineTest::startCountingAllocations();
    for (int block = 0; block < 200; ++block)
    {
        e->setParameter(e, 0, (block % 10) * 0.1f); // automation from the audio thread too
        e->processReplacing(e, inputs, outputs, 256);
    }
    EXPECT_EQ(EngineTest::stopCountingAllocations(), 0);
}

TEST(InProcessRealtime, EngineReplacementUnderConcurrentUse)
{
    // A host whose pin answers keep changing makes every pin query replace the engine processor while one
    // thread processes, one automates and one reads meters.
    std::atomic<int> flip{0};
    CTestHostOptions options;
    options.pinConnected = [&flip](VstInt32 pin, bool) { return pin < 1 + (flip.load() & 1); };
    CTestHost host(&inProcessEntry, options);
    ASSERT_NE(host.effect(), nullptr);
    host.start(48000, 128);
    AEffect* e = host.effect();

    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            std::vector<float> in0(128, 0.5f), in1(128, -0.5f), out0(128), out1(128);
            float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            while (!stop.load())
                e->processReplacing(e, inputs, outputs, 128);
        });
    std::thread automation(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
                e->setParameter(e, i % 14, (i % 7) / 6.0f);
        });
    // The user-interface thread: meter reads and pin queries.
    for (int round = 0; round < 300; ++round)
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
    SUCCEED();
}
