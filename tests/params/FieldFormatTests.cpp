/*
 * Checks both directions of a parameter field: the text it shows for a plain value, and the
 * normalised value it takes from typed text. The limiter cases build their field from a row of the
 * parameter table, while the option cases set up range, unit and digits by hand to reach units and
 * ranges the table does not use. Typed text is mostly judged after mapping it back to a plain
 * value, so those cases depend on the field and the parameter mapping agreeing with each other.
 * Buffer limits and the state of a field before its range is set are covered as well.
 */
#include "params/CFieldFormat.h"

#include "params/ParameterMapping.h"
#include "limiter/LimiterParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A field set up the way the editor sets up the field of a parameter.
CFieldFormat fieldFor(int index)
{
    // The index must be a valid row of the table; it is not checked here.
    const CParameterDescriptor& row = kLimiterParameterTable[index];
    CFieldFormat field;
    field.setRange(row.minimum, row.maximum, row.unit, row.curve);
    field.setFineResolution(index == kOutputGain);
    return field;
}

// The buffer is filled with 'x' first, so the comparison relies on format writing its own
// terminator and not on zeros that happened to be there.
std::string fieldText(const CFieldFormat& field, float plain)
{
    char text[64];
    std::memset(text, 'x', sizeof text);
    field.format(plain, text, sizeof text);
    return text;
}

// The plain value a typed text sets, once the parameter has been mapped back.
float typedPlain(int index, const char* typed)
{
    // The mapping back runs with widening on, which undoes the shrink step that bounceValue
    // applies to logarithmic ranges by default. Without that pairing the typed value would not
    // come back.
    const CParameterDescriptor& row = kLimiterParameterTable[index];
    return normalisedToPlainValue(fieldFor(index).bounceValue(typed), row.minimum, row.maximum, row.curve,
                                  true, 0.5f);
}

struct TextCase
{
    int index;
    float plain;
    const char* text;
};

// The number of decimals falls as the value grows: 1.038 ms shows two, 50 ms one and 1038 ms none.
// It follows the value before rounding, so 99.96 still gets one decimal and reads "100.0 %", while
// exactly 100 reads "100 %". Values that count as zero lose their sign, negative zero included.
// With the fine resolution the unit gives way to the extra decimals: -0.05 reads "-0.0500", and
// from -0.1 on the "dB" is back.
TEST(FieldFormat, LimiterFieldTexts)
{
    const std::vector<TextCase> cases = {
        {kInputGain, 5.25f, "+5.25 dB"},
        {kInputGain, 0.0099f, "0.0 dB"},
        {kInputGain, -0.0099f, "0.0 dB"},
        {kInputGain, 0.01f, "+0.01 dB"},
        {kInputGain, -12.0f, "-12.0 dB"},
        {kInputGain, 18.0f, "+18.0 dB"},
        // Output Gain has the fine resolution: a lower zero threshold and four decimals near zero.
        {kOutputGain, -4.5f, "-4.50 dB"},
        {kOutputGain, -0.05f, "-0.0500"},
        {kOutputGain, -0.0099f, "-0.0099"},
        {kOutputGain, -0.00009f, "0.0 dB"},
        {kOutputGain, -0.1f, "-0.10 dB"},
        {kOutputGain, 0.0f, "0.0 dB"},
        {kAttack, 0.0519051254f, "0.05 ms"},
        {kAttack, 1.03810251f, "1.04 ms"},
        {kRelease, 0.0f, "0.0 ms"},
        {kRelease, 50.0f, "50.0 ms"},
        {kRelease, 1038.10254f, "1038 ms"},
        {kSoftKnee, 0.0f, "0.0"},
        {kSoftKnee, 2.5f, "2.50"},
        {kSoftKnee, 10.0f, "10.0"},
        {kEnhance, 0.0f, "0 %"},
        {kEnhance, -0.0f, "0 %"},
        {kEnhance, 62.5f, "62.5 %"},
        {kEnhance, 99.96f, "100.0 %"},
        {kEnhance, 100.0f, "100 %"},
        {kEnhance, 125.0f, "125 %"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(fieldText(fieldFor(c.index), c.plain), c.text)
            << "index " << c.index << " plain " << c.plain;
}

TEST(FieldFormat, FormatsByUnitAndOption)
{
    struct Case
    {
        float minimum;
        float maximum;
        int unit;
        bool fine;
        bool showUnit;
        int digitMode;
        float plain;
        const char* text;
    };
    // Values outside the range are printed as they are, not clamped: -150 in a range of -18 to 18
    // reads "-150". Hiding the unit also drops the space before it. Hertz shows one decimal more
    // than the other units at the same size, so 50 reads "50.00 Hz". Metres show one fewer, and
    // 3.25, exact in binary, rounds to the even digit and reads "3.2 m".
    const std::vector<Case> cases = {
        // The plain format signs positive values only in ranges that run from below zero to above it.
        {-18.0f, 18.0f, kUnitNone, false, true, 3, 5.0f, "+5.00"},
        {0.0f, 18.0f, kUnitNone, false, true, 3, 5.0f, "5.00"},
        {-18.0f, 18.0f, kUnitInOut, false, true, 3, -150.0f, "-150"},
        {-18.0f, 18.0f, kUnitNone, true, true, 3, 0.5f, "+0.500"},
        {-18.0f, 18.0f, kUnitNone, true, true, 3, 0.00005f, "0.0"},
        {-18.0f, 0.0f, kUnitDecibel, false, false, 3, -4.5f, "-4.50"},
        {-18.0f, 0.0f, kUnitDecibel, false, true, 3, -120.0f, "-120 dB"},
        {0.0f, 1000.0f, kUnitMillisecond, false, false, 3, 5.0f, "5.00"},
        {0.0f, 125.0f, kUnitPercent, false, false, 3, 62.5f, "62.5"},
        {-200.0f, 0.0f, kUnitPercent, false, true, 3, -150.0f, "-150 %"},
        // The fine digit mode shows one more decimal everywhere.
        {-18.0f, 18.0f, kUnitDecibel, false, true, 4, 5.25f, "+5.250 dB"},
        {-18.0f, 18.0f, kUnitDecibel, false, true, 4, 0.0f, "0.00 dB"},
        {0.0f, 125.0f, kUnitPercent, false, true, 4, 100.0f, "100.0 %"},
        {0.0f, 10.0f, kUnitNone, false, true, 4, 2.5f, "2.500"},
        // The units no limiter field uses.
        {20.0f, 20000.0f, kUnitHertz, false, true, 3, 50.0f, "50.00 Hz"},
        {20.0f, 20000.0f, kUnitHertz, false, true, 3, 440.0f, "440.0 Hz"},
        {20.0f, 20000.0f, kUnitHertz, false, true, 3, 4400.0f, "4400 Hz"},
        {1.0f, 20.0f, kUnitKilohertz, false, true, 3, 12.5f, "12.5 kHz"},
        {2.0f, 0.3f, kUnitSecond, false, true, 3, 1.25f, "1.25 s"},
        {1.0f, 100.0f, kUnitRatio, false, true, 3, 4.0f, "4.00:1"},
        {0.0f, 100.0f, kUnitMetre, false, true, 3, 3.25f, "3.2 m"},
        {0.0f, 8.0f, kUnitTimes, false, true, 3, 2.0f, "2.00 x"},
        {0.0f, 8.0f, kUnitTimes, false, false, 3, 2.0f, "2.00"},
    };
    for (const Case& c : cases)
    {
        // A fresh field for each case keeps options from carrying over from the one before.
        CFieldFormat field;
        field.setRange(c.minimum, c.maximum, c.unit, kCurveLinear);
        field.setFineResolution(c.fine);
        field.setShowUnit(c.showUnit);
        field.setDigitMode(c.digitMode);
        EXPECT_EQ(fieldText(field, c.plain), c.text) << "unit " << c.unit << " plain " << c.plain;
    }
}

// A field has to be usable before its range is set; it then prints a plain number without sign or
// unit.
TEST(FieldFormat, DefaultsAndBuffer)
{
    CFieldFormat field;
    EXPECT_EQ(field.getDigitMode(), CFieldFormat::kDigitModeCoarse);
    EXPECT_TRUE(field.getShowUnit());
    EXPECT_TRUE(field.getShrink());
    EXPECT_FALSE(field.getFineResolution());
    EXPECT_EQ(fieldText(field, 3.14159f), "3.14"); // before setRange

    char text[8];
    std::memset(text, 'x', sizeof text);
    // The size counts the terminator: "+5.25 dB" cut to 5 bytes is four characters and a zero, and
    // the byte after them keeps its 'x'.
    fieldFor(kInputGain).format(5.25f, text, 5);
    EXPECT_STREQ(text, "+5.2");
    EXPECT_EQ(text[5], 'x');
    // With size 0 nothing may be written, not even a terminator, so the '+' of the call before is
    // still there.
    fieldFor(kInputGain).format(5.25f, text, 0);
    EXPECT_EQ(text[0], '+');
}

TEST(FieldFormat, TypedTextSetsTheParameter)
{
    struct Case
    {
        int index;
        const char* typed;
        float plain;
    };
    // Numbers outside the range end at its nearer end: "40" on Output Gain becomes -40 and then
    // -18, and "0" on Attack becomes its minimum. Exponents too large for a float behave the same
    // way, and ones too small give 0. The words "nan" and "inf", which strtod would accept, count
    // as no number, and "0x10" gives 0, not 16.
    const std::vector<Case> cases = {
        // A range that ends at 0 above takes positive numbers as cuts.
        {kOutputGain, "+3", -3.0f},
        {kOutputGain, "6", -6.0f},
        {kOutputGain, "  -6 dB", -6.0f},
        {kOutputGain, "40", -18.0f},
        {kOutputGain, "dB", 0.0f},
        {kInputGain, "5.25dB", 5.25f},
        {kInputGain, "\t-7.5", -7.5f},
        {kInputGain, ".5", 0.5f},
        {kInputGain, "3,5", 3.0f}, // a decimal comma ends the number whatever the host's locale
        {kInputGain, "1e1", 10.0f},
        {kInputGain, "30", 18.0f},
        {kInputGain, "-30", -18.0f},
        {kInputGain, "1e999", 18.0f},
        {kInputGain, "-1e999", -18.0f},
        {kInputGain, "1e-999", 0.0f},
        // No number: the value for 0.
        {kInputGain, "", 0.0f},
        {kInputGain, "abc", 0.0f},
        {kInputGain, "-", 0.0f},
        {kInputGain, ".", 0.0f},
        {kInputGain, "nan", 0.0f},
        {kInputGain, "inf", 0.0f},
        {kInputGain, "0x10", 0.0f},
        {kSoftKnee, "abc", 0.0f},
        {kEnhance, "200", 125.0f},
        {kAttack, "0.5", 0.5f},
        {kAttack, "1000", 1.03810251f},
        {kAttack, "0", 0.0519051254f},
        {kRelease, "100", 100.0f},
        {kRelease, "1038.1", 1038.1f},
    };
    // The tolerance is absolute up to 1 and relative above it, about 0.002 at 1038.1, because the
    // trip through the logarithm and back rounds in proportion to the value.
    for (const Case& c : cases)
        EXPECT_NEAR(typedPlain(c.index, c.typed), c.plain, 2e-6f * std::max(1.0f, std::fabs(c.plain)))
            << "index " << c.index << " typed \"" << c.typed << "\"";
}

TEST(FieldFormat, TypedTextGivesNormalisedValues)
{
    // Text without a number stands for 0, and 0 dB is the top of the Output Gain range, hence 1.
    // On Input Gain, where 0 dB is the middle, a null pointer gives 0.5 in the same way.
    EXPECT_EQ(fieldFor(kOutputGain).bounceValue("abc"), 1.0f);
    EXPECT_EQ(fieldFor(kOutputGain).bounceValue("0"), 1.0f);
    EXPECT_EQ(fieldFor(kOutputGain).bounceValue("-18"), 0.0f);
    EXPECT_EQ(fieldFor(kInputGain).bounceValue(nullptr), 0.5f);
    EXPECT_EQ(CFieldFormat().bounceValue("0.25"), 0.25f); // before setRange: 0 to 1, linear

    // The shrink step pulls a typed logarithmic value towards the middle, where the widening pushes it out.
    CFieldFormat unshrunk = fieldFor(kRelease);
    unshrunk.setShrink(false);
    // The middle of the Release range is about 7.34 ms. 100 ms lies above it, at about 0.764
    // unshrunk and 0.761 shrunk; 0.1 ms lies below it, so there the order turns round.
    EXPECT_GT(unshrunk.bounceValue("100"), fieldFor(kRelease).bounceValue("100"));
    EXPECT_LT(unshrunk.bounceValue("0.1"), fieldFor(kRelease).bounceValue("0.1"));
}
} // namespace
