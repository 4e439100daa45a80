#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
uint32_t fakeNow = 0;
uint32_t fakeTick()
{
    return fakeNow;
}

TEST(Win32Clock, SystemTickIsTheMillisecondTickCountAndNeverGoesBack)
{
    const uint32_t start = platform::systemTickCountMs();
    EXPECT_LT(GetTickCount() - start, 1000u) << "the same clock as the system tick count";
    uint32_t previous = start;
    for (int i = 0; i < 10000; ++i)
    {
        const uint32_t now = platform::systemTickCountMs();
        ASSERT_LT(now - previous, 1000u) << "never backwards";
        previous = now;
    }
}

TEST(Win32Clock, InstalledSourceReplacesTheSystemTickUntilRestored)
{
    fakeNow = 0xFFFFFFF0u;
    EXPECT_EQ(platform::setTickSource(&fakeTick), nullptr);
    EXPECT_EQ(platform::tickCountMs(), 0xFFFFFFF0u);
    fakeNow += 0x20;
    EXPECT_EQ(platform::tickCountMs() - 0xFFFFFFF0u, 0x20u) << "wraps like the tick count";
    EXPECT_EQ(platform::setTickSource(nullptr), &fakeTick);
    EXPECT_LT(platform::tickCountMs() - GetTickCount(), 1000u);
}

// Dialogs and message boxes wait for a user, so they are not run here; this keeps their backends linked
// into a Windows program so that a missing system library shows up as a link error.
TEST(Win32Dialogs, SystemBackendsAreLinkedIn)
{
    EXPECT_EQ(&platform::systemMessageBackend(), &platform::systemMessageBackend());
    EXPECT_EQ(&platform::systemFileDialogBackend(), &platform::systemFileDialogBackend());
}
} // namespace
