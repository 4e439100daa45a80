// The host's texts of every parameter at the values that matter, read through the binary interface.
#include "CTestHost.h"

#include <gtest/gtest.h>

TEST(AbiTexts, DisplayAndLabelOfEveryParameter)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    // Each case ties one stored value to its exact text and unit. The cases include both ends of
    // several ranges and points where the format or state changes: index 0 spans 36 dB, so 0.5 +
    // 1/72 is half a decibel and reads "+0.500", while 0.5 itself carries no sign. Index 6 is
    // still "Out" at exactly 0.5, and index 10 is "In" just above it.
    struct Case
    {
        int index;
        float value;
        const char* display;
        const char* label;
    } cases[] = {
        {0, 0.5f, "0.0", "dB"},     {0, 0.5f + 1.0f / 72.0f, "+0.500", "dB"},
        {0, 1.0f, "+18.0", "dB"},   {0, 0.0f, "-18.0", "dB"},
        {1, 0.0f, "0.052", "mS"},   {1, 1.0f, "1.04", "mS"},
        {2, 0.0f, "0.052", "mS"},   {2, 1.0f, "1038", "mS"},
        {3, 0.25f, "2.50", ""},     {3, 1.0f, "10.00", ""},
        {4, 0.0f, "0.0", "%"},      {4, 0.5f, "62.50", "%"},
        {4, 1.0f, "125.00", "%"},   {5, 1.0f, "0.0", "dB"},
        {5, 0.5f, "-4.50", "dB"},   {5, 0.0f, "-18.0", "dB"},
        {6, 1.0f, "In", ""},        {6, 0.5f, "Out", ""},
        {10, 0.5000001f, "In", ""}, {11, 0.5f, "None", ""},
        {11, 0.45f, "None", ""},    {11, 0.0f, "24", ""},
        {11, 1.0f, "16", ""},       {12, 0.0f, "TPDF", ""},
        {12, 0.75f, "Type 3", ""},  {12, 1.0f, "Type 4", ""},
    };
    for (const Case& c : cases)
    {
        // The value goes through the normal setter first, so the text describes what was stored,
        // not what was sent.
        host.setParameter(c.index, c.value);
        EXPECT_EQ(host.parameterDisplay(c.index), c.display) << "parameter " << c.index << " at " << c.value;
        EXPECT_EQ(host.parameterLabel(c.index), c.label) << "parameter " << c.index;
    }
}

TEST(AbiTexts, DitherDepthFollowsTheType)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    host.setParameter(12, 0.0f);
    host.setParameter(13, 1.0f);
    EXPECT_EQ(host.parameterDisplay(13), "---");
    // Index 13 is not set again: its 1.0 survived while "---" was shown, and only the text
    // depended on index 12.
    host.setParameter(12, 0.5f);
    EXPECT_EQ(host.parameterDisplay(13), "100");
    host.setParameter(13, 0.5f);
    EXPECT_EQ(host.parameterDisplay(13), "50");
    host.setParameter(13, 0.0f);
    // The width of two pads the empty number with blanks.
    EXPECT_EQ(host.parameterDisplay(13), "  "); // "%2.0d" prints no digit for zero
}

TEST(AbiTexts, OutOfRangeValuesAreClampedWhenStored)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    host.setParameter(3, 1.5f);
    EXPECT_EQ(host.getParameter(3), 1.0f);
    host.setParameter(3, -0.2f);
    EXPECT_EQ(host.getParameter(3), 0.0f);
    // 16 and -1 lie just outside the valid indices 0 to 15; reading either gives zero.
    EXPECT_EQ(host.getParameter(16), 0.0f);
    EXPECT_EQ(host.getParameter(-1), 0.0f);
    host.setParameter(16, 0.7f); // ignored, no crash
    // Hidden parameters keep their values like the others.
    host.setParameter(15, 0.8f);
    EXPECT_EQ(host.getParameter(15), 0.8f);
}
