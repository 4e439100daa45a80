#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace
{
uint32_t fakeNow = 0;
uint32_t fakeTick()
{
    return fakeNow;
}

TEST(Clock, InstalledSourceReplacesTheSystemTickUntilRestored)
{
    fakeNow = 0xFFFFFFF0u;
    EXPECT_EQ(platform::setTickSource(&fakeTick), nullptr);
    EXPECT_EQ(platform::tickCountMs(), 0xFFFFFFF0u);
    fakeNow += 0x20; // wraps: elapsed time is still the unsigned difference
    EXPECT_EQ(platform::tickCountMs() - 0xFFFFFFF0u, 0x20u);

    EXPECT_EQ(platform::setTickSource(nullptr), &fakeTick);
    const uint32_t before = platform::systemTickCountMs();
    const uint32_t now = platform::tickCountMs();
    EXPECT_LT(now - before, 60000u); // the system clock again, and it does not run backwards
}
} // namespace
