// What the suites that need a real X server share: the display and a private settings folder. Without a
// display the test is skipped, unless the run promised one (MERLOW_REQUIRE_DISPLAY, as scripts/test sets it):
// then a display that is missing or cannot be opened is a failure, not a silent pass.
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
