/*
 * Checks the limiter's parameter table and the texts of the parameters that do not follow the unit
 * formats. The table is tested for the rules that hold for each row, and its attack and release
 * ends against the time scale of the engine. The display function returns true when it has written
 * a text and false when the index is not one of its own, in which case the buffer stays as it was.
 */
#include "limiter/LimiterParameters.h"
#include "limiter/LimiterSpecialDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
TEST(LimiterParameters, RowsAreConsistent)
{
    for (int index = 0; index < kLimiterParameterCount; ++index)
    {
        const CParameterDescriptor& row = kLimiterParameterTable[index];
        SCOPED_TRACE(row.name);
        // Names may have up to 23 characters, which with the terminator makes 24 bytes; short
        // names have exactly four.
        EXPECT_LE(std::strlen(row.name), 23u);
        EXPECT_EQ(std::strlen(row.shortName), 4u);
        EXPECT_GE(row.unit, 0);
        EXPECT_LT(row.unit, kUnitCount);
        // Defaults are stored as normalised values, not in the unit of the row.
        EXPECT_GE(row.defaultValue, 0.0f);
        EXPECT_LE(row.defaultValue, 1.0f);
        EXPECT_EQ(row.isSwitch, row.curve == kCurveSwitch);
        // A logarithmic curve works on the ratio of its ends, so neither may be zero or negative.
        if (row.curve == kCurveLogarithmic)
        {
            EXPECT_GT(row.minimum, 0.0f);
            EXPECT_GT(row.maximum, 0.0f);
        }
    }
}

TEST(LimiterParameters, AttackAndReleaseSpanTheEngineTimes)
{
    // The engine's envelopes take the time in ms x 19.26591972 x 0.001: the ends are round spans of theirs.
    const auto engineTime = [](float plain) { return plain * 19.26591972 * 0.001; };
    // A minimum of 0.0519051254 ms gives 0.0519051254 x 19.26591972 x 0.001 = 0.001. The
    // tolerances grow with the spans, because the precision of the stored floats is relative.
    EXPECT_NEAR(engineTime(kLimiterParameterTable[kAttack].minimum), 0.001, 1e-9);
    EXPECT_NEAR(engineTime(kLimiterParameterTable[kAttack].maximum), 0.02, 1e-8);
    EXPECT_NEAR(engineTime(kLimiterParameterTable[kRelease].minimum), 0.001, 1e-9);
    EXPECT_NEAR(engineTime(kLimiterParameterTable[kRelease].maximum), 20.0, 1e-5);
}

struct SpecialCase
{
    int index;
    float normalised;
    float ditherTypePlain;
    float ditherTypeNormalised;
    float ditherDepthPlain;
    const char* text;
};

TEST(LimiterSpecialDisplay, DitherTexts)
{
    // Both borders of the mode belong to "None": 0.33 and 0.66 still give it. The type number is
    // cut, not rounded, so 3.96 reads "Type 3". Depth is cut to whole steps of ten, so 5.7 reads
    // "50", and 0 gives two spaces. It reads "---" while the type is at 0.09 and appears at 0.1,
    // where the type's own text would still be "TPDF".
    const std::vector<SpecialCase> cases = {
        {kDitherMode, 0.0f, 0, 0, 0, "24"},
        {kDitherMode, 0.3299f, 0, 0, 0, "24"},
        {kDitherMode, 0.33f, 0, 0, 0, "None"},
        {kDitherMode, 0.45f, 0, 0, 0, "None"},
        {kDitherMode, 0.5f, 0, 0, 0, "None"},
        {kDitherMode, 0.66f, 0, 0, 0, "None"},
        {kDitherMode, 0.6601f, 0, 0, 0, "16"},
        {kDitherMode, 1.0f, 0, 0, 0, "16"},
        {kDitherType, 0.0f, 0.0f, 0.0f, 0, "TPDF"},
        {kDitherType, 0.2f, 0.8f, 0.2f, 0, "TPDF"},
        {kDitherType, 0.25f, 1.0f, 0.25f, 0, "Type 1"},
        {kDitherType, 0.99f, 3.96f, 0.99f, 0, "Type 3"},
        {kDitherType, 1.0f, 4.0f, 1.0f, 0, "Type 4"},
        {kDitherDepth, 1.0f, 0.0f, 0.0f, 10.0f, "---"},
        {kDitherDepth, 1.0f, 0.36f, 0.09f, 10.0f, "---"},
        {kDitherDepth, 1.0f, 0.4f, 0.1f, 10.0f, "100"},
        {kDitherDepth, 0.57f, 1.0f, 0.25f, 5.7f, "50"},
        {kDitherDepth, 0.0f, 1.0f, 0.25f, 0.0f, "  "},
    };
    for (const SpecialCase& c : cases)
    {
        char text[32];
        std::memset(text, 'x', sizeof text);
        EXPECT_TRUE(limiterSpecialDisplay(c.index, c.normalised, c.ditherTypePlain, c.ditherTypeNormalised,
                                          c.ditherDepthPlain, text, sizeof text));
        EXPECT_EQ(std::string(text), c.text) << "index " << c.index << " at " << c.normalised;
    }
}

TEST(LimiterSpecialDisplay, OtherIndicesAreLeftToTheUnitFormats)
{
    // The list mixes real parameters with numbers such as -1, which must be turned down just as
    // quietly.
    const int indices[] = {-1, kInputGain, kSoftKnee, kOutputGain, kPeakHold, kRelease2, kAboutBox, 16};
    for (int index : indices)
    {
        char text[8] = "keep";
        EXPECT_FALSE(limiterSpecialDisplay(index, 0.5f, 1.0f, 0.5f, 5.0f, text, sizeof text)) << index;
        EXPECT_STREQ(text, "keep");
    }
}

TEST(LimiterSpecialDisplay, NeverWritesPastTheBuffer)
{
    char text[8];
    std::memset(text, 'x', sizeof text);
    // Three bytes hold two characters of "Type 4" and the terminator.
    EXPECT_TRUE(limiterSpecialDisplay(kDitherType, 1.0f, 4.0f, 1.0f, 0.0f, text, 3));
    EXPECT_STREQ(text, "Ty");
    EXPECT_EQ(text[3], 'x');
    // With no room at all the index still counts as handled, and the 'T' from the call before
    // stays.
    EXPECT_TRUE(limiterSpecialDisplay(kDitherMode, 0.5f, 0.0f, 0.0f, 0.0f, text, 0));
    EXPECT_EQ(text[0], 'T');
}
} // namespace
