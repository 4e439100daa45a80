/*
 * Runs 400 stereo blocks through the engine while a control thread cycles its settings and reads
 * the meters. An atomic flag ends that thread after the last block, and the join precedes the look
 * at the output. Which settings a block meets depends on scheduling, so the result is only
 * required to be finite.
 */
#include "EngineTestSupport.h"

#include "engine/CLimiterProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Setters and meter reads on one thread while another processes: every shared field must be accessed whole.
// Run under ThreadSanitizer this reports any plain field written by a setter and read by the audio thread.
TEST(LimiterEngineThreads, SettersAndMeterReadsRunAgainstProcessing)
{
    CStereoLimiterProcessor processor;
    processor.setSampleRate(48000.0f);
    CLimiterEngine& engine = processor.getEngine();
    EngineTest::applyDefaults(engine);
    engine.setMeterMode(true);

    std::atomic<bool> done{false};
    std::thread control(
        [&]
        {
            int round = 0;
            while (!done.load())
            {
                // v climbs from 0 to 0.99 and starts again: at round 50 the input gain is 8 x 0.6
                // = 4.8 and the release 50.05 ms with an offset of 1.15 dB.
                const double v = (round % 100) * 0.01;
                engine.setInputGain(8.0 * (0.1 + v));
                engine.setAttack(0.05 + v);
                engine.setRelease(0.05 + 100.0 * v, 2.0 - 1.7 * v);
                engine.setSoftKnee(10.0 * v);
                engine.setEnhance(1.25 * v);
                engine.setOutputGain(1.0 - 0.5 * v);
                engine.setAutoGain(round % 2 == 0);
                engine.setSafeMode(round % 3 == 0);
                engine.setMeterMode(round % 5 != 0);
                engine.setAutoComp(round % 7 != 0);
                engine.setDitherOff(round % 4 == 0);
                engine.setWordLength(round % 2 ? 8 : 0);
                engine.setNoiseShaping(round % 5);
                engine.setDitherDepth(v);
                for (int i = 0; i < 9; ++i)
                    processor.getMeter(i);
                ++round;
            }
        });

    const int n = 256;
    EngineTest::Stereo in{EngineTest::bandLimited(n, 3.0, 1), EngineTest::bandLimited(n, 2.0, 2)};
    EngineTest::Stereo out{std::vector<float>(n), std::vector<float>(n)};
    for (int block = 0; block < 400; ++block)
        engine.processBlockStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), n, true,
                                  block % 50 == 49);
    done.store(true);
    // Join before asserting: a failed ASSERT returns from the test at once, and destroying a
    // std::thread that is still joinable terminates the program.
    control.join();
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]));
}
} // namespace
