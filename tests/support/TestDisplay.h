// The X display of a suite that needs a real X server. Without one the test is skipped, unless the run
// promised a display (MERLOW_REQUIRE_DISPLAY, as scripts/test sets it): then a display that is missing or
// cannot be opened is a failure, not a silent pass.
#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace merlow::test
{

// Call from SetUp: display stays nullptr when the test was skipped or failed, and SetUp should then return.
inline void openTestDisplay(Display*& display)
{
    display = nullptr;
    const bool required = std::getenv("MERLOW_REQUIRE_DISPLAY") != nullptr;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr)
    {
        ASSERT_FALSE(required) << "no DISPLAY";
        GTEST_SKIP() << "no X display (run the suite under xvfb-run -a)";
    }
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        ASSERT_FALSE(required) << "cannot open the X display " << name;
        GTEST_SKIP() << "cannot open the X display";
    }
}

} // namespace merlow::test
