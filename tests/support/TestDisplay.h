// What the suites that need a real X server share: the display, a parent window and a private settings
// folder. Without a display the test is skipped, unless the run promised one (MERLOW_REQUIRE_DISPLAY, as
// scripts/test sets it): then a display that is missing or cannot be opened is a failure, not a silent pass.
#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// A fixture with the display and a mapped 600 x 400 window for editors to open in, both gone after the
// test. A derived SetUp calls this one first and returns when display is nullptr; a derived TearDown calls
// this one after it has closed what lives in the window.
class CParentWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        openTestDisplay(display);
        if (!display)
            return;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 600, 400, 0, 0,
                                     whiteParent ? WhitePixel(display, DefaultScreen(display)) : 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override
    {
        if (!display)
            return;
        if (parent)
            XDestroyWindow(display, parent);
        XCloseDisplay(display);
        display = nullptr;
    }

    Display* display = nullptr;
    Window parent = 0;
    bool whiteParent = false; // set in a derived constructor for a white background
};

// Points the user's settings and data folders (XDG_CONFIG_HOME, XDG_DATA_HOME) into a new temporary folder
// named after prefix, so that an editor's settings and presets are the test's own; returns that folder, or
// an empty string when none could be made.
inline std::string usePrivateUserFolders(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    return pattern;
}

} // namespace merlow::test
