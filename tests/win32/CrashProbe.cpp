// A suite that crashes on purpose, run by CheckCrash.cmake: the test main must turn the crash into a failing
// exit with a message, not into a debugger or a dialog waiting for someone.
#include <gtest/gtest.h>

#include <windows.h>

TEST(CrashProbe, AnAccessViolationEndsTheProgram)
{
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
}
