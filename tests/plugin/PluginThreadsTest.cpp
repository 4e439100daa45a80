// The plug-in object driven from several threads at once, as hosts do: processing on one, automation on
// another, pin queries on a third. The ThreadSanitizer build runs these to find every field that two threads
// reach without an atomic access.
#include "CTestHost.h"
#include "InProcessEntry.h"

#include "vst/MerlowExtensions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(PluginThreads, EngineReplacementUnderConcurrentUse)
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
