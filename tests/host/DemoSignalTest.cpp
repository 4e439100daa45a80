// The demo signal is only useful if it is the same everywhere and hot enough to be limited.
#include "host/DemoSignal.h"
#include "host/LevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace merlow::render;

TEST(DemoSignal, isRepeatableStereoWithPeaksAtSixDecibelsAndBetweenSamples)
{
    const std::vector<float> first = makeDemoSignal(4.0);
    EXPECT_EQ(first, makeDemoSignal(4.0));
    ASSERT_EQ(first.size(), 2u * 4 * kDemoSampleRate);

    CLevelAnalysis levels(2, kDemoSampleRate);
    levels.add(first.data(), static_cast<int64_t>(first.size() / 2));
    EXPECT_NEAR(levels.samplePeakDb(), 20.0 * std::log10(kDemoPeak), 0.01);
    EXPECT_GT(levels.truePeakDb(), levels.samplePeakDb() + 0.1);

    // Both channels carry music, and they differ.
    double left = 0, right = 0, difference = 0;
    for (size_t i = 0; i < first.size(); i += 2)
    {
        left += first[i] * first[i];
        right += first[i + 1] * first[i + 1];
        difference += (first[i] - first[i + 1]) * (first[i] - first[i + 1]);
    }
    EXPECT_GT(left, 0.01 * first.size());
    EXPECT_GT(right, 0.01 * first.size());
    EXPECT_GT(difference, 0.001 * first.size());
}
