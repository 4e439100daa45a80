// What a host cannot see from outside: the audio path allocates nothing, from the first block on.
#include "CTestHost.h"
#include "AllocationCounter.h"
#include "InProcessEntry.h"

#include <gtest/gtest.h>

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
    EngineTest::startCountingAllocations();
    for (int block = 0; block < 200; ++block)
    {
        if (block > 0)                                  // the first block runs the host channel check
            e->setParameter(e, 0, (block % 10) * 0.1f); // automation from the audio thread too
        e->processReplacing(e, inputs, outputs, 256);
    }
    EXPECT_EQ(EngineTest::stopCountingAllocations(), 0);
}
