/*
 * Checks the text a host shows for a parameter value, mostly through tables of inputs and expected
 * strings. Both format tables go through hostText, which has formatHostValue write into a 64-byte
 * buffer; the limiter table first turns a normalised value into a plain one with the range and
 * curve of the parameter's row. Labels and very small buffers are checked by direct calls.
 */
#include "params/UnitText.h"

#include "params/CParameterDescriptor.h"
#include "params/ParameterMapping.h"
#include "limiter/LimiterParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string hostText(int unit, float plain, float normalised = 0.0f)
{
    char text[64];
    // Filled with a visible letter so that a formatter which writes nothing, or leaves out the
    // terminator, cannot pass for one that produced an empty text.
    std::memset(text, 'x', sizeof text);
    formatHostValue(unit, plain, normalised, text, sizeof text);
    return text;
}

// The host text of a limiter parameter at a normalised value, as getParameterDisplay builds it.
std::string limiterHostText(int index, float normalised)
{
    const CParameterDescriptor& row = kLimiterParameterTable[index];
    const float plain = normalisedToPlainValue(normalised, row.minimum, row.maximum, row.curve, true, 0.5f);
    return hostText(row.unit, plain, normalised);
}

TEST(UnitText, LabelsOfEveryUnit)
{
    // Indexed by unit number without a bounds check, so a new unit needs its entry here before
    // kUnitCount grows past these 16.
    const std::vector<std::string> labels = {"",  "",   "",  "dB", "", "Hz", "kHz", "mS",
                                             "S", ":1", "%", "",   "", "",   "m",   "X"};
    for (int unit = 0; unit < kUnitCount; ++unit)
        EXPECT_EQ(unitLabel(unit), labels[unit]) << "unit " << unit;
    // Numbers outside the range give an empty string, not null: EXPECT_STREQ treats null and "" as
    // different.
    EXPECT_STREQ(unitLabel(-1), "");
    EXPECT_STREQ(unitLabel(kUnitCount), "");
    EXPECT_STREQ(unitLabel(1 << 30), "");
}

TEST(UnitText, LimiterHostTexts)
{
    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };
    // Input gain spans 36 dB, so 1/72 above the middle is 0.5 dB, shown as "+0.500". Output gain
    // at 0.5 reads -4.50 where a straight line from -18 to 0 would give -9, so the row's curve
    // matters. Exactly 0.5 is still "Out"; the switch needs a value above it.
    const std::vector<Case> cases = {
        {kInputGain, 0.5f, "0.0"},    {kInputGain, 0.5f + 1.0f / 72.0f, "+0.500"},
        {kInputGain, 1.0f, "+18.0"},  {kInputGain, 0.0f, "-18.0"},
        {kAttack, 0.0f, "0.052"},     {kAttack, 1.0f, "1.04"},
        {kRelease, 0.0f, "0.052"},    {kRelease, 1.0f, "1038"},
        {kSoftKnee, 0.0f, "0.00"},    {kSoftKnee, 1.0f, "10.00"},
        {kEnhance, 0.0f, "0.0"},      {kEnhance, 0.5f, "62.50"},
        {kEnhance, 1.0f, "125.00"},   {kOutputGain, 1.0f, "0.0"},
        {kOutputGain, 0.5f, "-4.50"}, {kOutputGain, 0.0f, "-18.0"},
        {kAutoGain, 0.5f, "Out"},     {kAutoGain, 0.5000001f, "In"},
        {kPeakHold, 1.0f, "In"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limiterHostText(c.index, c.normalised), c.text)
            << "index " << c.index << " at " << c.normalised;
}

TEST(UnitText, EveryFormatBranch)
{
    struct Case
    {
        int unit;
        float plain;
        float normalised;
        const char* text;
    };
    // Decimals shrink as the magnitude grows: milliseconds go from "0.500" through "1.00" and
    // "500.2" to "1000". The boundaries differ by unit: 1.0 has three decimals in seconds but two
    // in milliseconds. 500.25 is exact in binary, so one decimal is a tie, and the even digit is
    // expected. Decibels that round to zero lose their sign.
    const std::vector<Case> cases = {
        {kUnitNone, 3.14159f, 0.0f, "3.14"},
        {kUnitNone, -0.5f, 0.0f, "-0.50"},
        {kUnitOnOff, 0.0f, 0.5f, "Off"},
        {kUnitOnOff, 0.0f, 0.51f, "On"},
        {kUnitInOut, 1.0f, 0.25f, "Out"}, // decided by the normalised value, not the plain one
        {kUnitInOut, 0.0f, 0.75f, "In"},
        {kUnitDecibel, 0.0004f, 0.0f, "0.0"},
        {kUnitDecibel, -0.0004f, 0.0f, "0.0"},
        {kUnitDecibel, 0.0006f, 0.0f, "+0.001"},
        {kUnitDecibel, -0.25f, 0.0f, "-0.250"},
        {kUnitDecibel, 5.25f, 0.0f, "+5.25"},
        {kUnitDecibel, -9.99f, 0.0f, "-9.99"},
        {kUnitDecibel, -12.0f, 0.0f, "-12.0"},
        {kUnitDecibel, 10.0f, 0.0f, "+10.0"},
        {kUnitMillisecond, 0.5f, 0.0f, "0.500"},
        {kUnitMillisecond, 1.0f, 0.0f, "1.00"},
        {kUnitMillisecond, 99.5f, 0.0f, "99.50"},
        {kUnitMillisecond, 500.25f, 0.0f, "500.2"},
        {kUnitMillisecond, 1000.0f, 0.0f, "1000"},
        {kUnitMillisecond, 1038.6f, 0.0f, "1039"},
        {kUnitMillisecond, 3e9f, 0.0f, "3000000000"}, // beyond any int
        {kUnitHertz, 50.0f, 0.0f, "50.00"},
        {kUnitHertz, 500.0f, 0.0f, "500.0"},
        {kUnitHertz, 5000.0f, 0.0f, "5000"},
        {kUnitKilohertz, 12.5f, 0.0f, "12.50"},
        {kUnitSecond, 1.0f, 0.0f, "1.000"},
        {kUnitSecond, 1.5f, 0.0f, "1.50"},
        {kUnitRatio, 100.0f, 0.0f, "100.00"},
        {kUnitRatio, 101.0f, 0.0f, "101"},
        {kUnitPercent, 0.0f, 0.0f, "0.0"},
        {kUnitPercent, 0.5f, 0.0f, "0.50"},
        {kUnitMetre, 3.0f, 0.0f, "3.0"},
        {kUnitTimes, 2.0f, 0.0f, "2.00"},
        {kUnitNoText, 1.0f, 1.0f, ""},
        {11, 1.0f, 1.0f, ""},
        {12, 1.0f, 1.0f, ""},
        {13, 1.0f, 1.0f, ""},
        {kUnitCount, 1.0f, 1.0f, ""},
        {-1, 1.0f, 1.0f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostText(c.unit, c.plain, c.normalised), c.text)
            << "unit " << c.unit << " plain " << c.plain;
}

TEST(UnitText, NeverWritesPastTheBuffer)
{
    char text[8];
    std::memset(text, 'x', sizeof text);
    // The size counts the terminator: 4 bytes hold three characters of "+18.0" and the null, and
    // the fifth byte must keep its filler.
    formatHostValue(kUnitDecibel, 18.0f, 1.0f, text, 4);
    EXPECT_STREQ(text, "+18");
    EXPECT_EQ(text[4], 'x');

    // One byte has room for the terminator alone. The second byte still holds the '1' of "+18", so
    // this check depends on the call before it.
    formatHostValue(kUnitInOut, 0.0f, 0.0f, text, 1);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(text[1], '1');

    std::memset(text, 'x', sizeof text);
    // With size 0 not even a terminator may be written, including for a unit whose text is empty
    // anyway.
    formatHostValue(kUnitDecibel, 18.0f, 1.0f, text, 0);
    formatHostValue(kUnitNoText, 18.0f, 1.0f, text, 0);
    EXPECT_EQ(text[0], 'x');
}
} // namespace
