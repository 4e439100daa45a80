// The search from display units to normalised values, against display texts written the way the limiter
// and other plug-ins write them: signed decibels, logarithmic milliseconds, words, falling ranges.
#include "HostTestSupport.h"
#include "host/ParameterSearch.h"
#include "host/RenderError.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using merlow::render::CRenderError;
using merlow::render::findDisplayedValue;
using merlow::test::caseName;

namespace
{

using Display = std::function<std::string(float)>;

// Lets a plain function stand in for a plug-in's display, so the search can be tested without
// loading one.
class CProbe : public merlow::render::IDisplayProbe
{
  public:
    explicit CProbe(Display aDisplay) : display(std::move(aDisplay)) {}
    std::string displayAt(float v) override { return display(v); }

  private:
    Display display;
};

// The format must take exactly one double. snprintf cuts off a text longer than 31 characters
// instead of writing past the buffer.
std::string printed(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Linear from -18 to +18 dB with 0 dB at 0.5; +6 dB lies at 24/36, about 0.667.
double inputGainDb(float v)
{
    return -18.0 + 36.0 * v;
}

// Signed decibels with a bare "0.0" near zero, precision falling with size.
std::string decibels(double p)
{
    // Values this small would otherwise print as "+0.000" or "-0.000".
    if (std::fabs(p) < 0.0005)
        return "0.0";
    // 0.5 prints as "+0.500", 6 as "+6.00" and 12 as "+12.0", so the larger the value, the wider
    // the span of positions that share one text.
    return printed(std::fabs(p) < 1 ? "%+1.3f" : std::fabs(p) < 10 ? "%+2.2f" : "%+2.1f", p);
}

// Logarithmic release time; the ends of the normalised range are widened so both end values are reachable.
double releaseMs(float v)
{
    // At 0 the inner term is -0.005 and at 1 it is 1.005, and the clamp brings them to 0 and 1. A
    // short stretch at each end, about 0.005 wide, therefore gives the same end value.
    const double widened = std::clamp(((2.0 * v - 1.0) * 1.01 + 1.0) / 2.0, 0.0, 1.0);
    // Equal steps multiply the time by equal factors, so the middle of the range is the geometric
    // mean of the ends, about 7.3 ms, and not 519 ms.
    return 0.0519051254 * std::pow(1038.10254 / 0.0519051254, widened);
}

std::string milliseconds(double p)
{
    // From 1000 on, adding a half before cutting off the fraction rounds to whole milliseconds:
    // 1038.1 shows as "1038". Below that the decimals grow as the time shrinks, down to "0.052" at
    // the lower end.
    if (p >= 1000)
        return std::to_string(static_cast<int>(p + 0.5));
    return printed(p < 1 ? "%2.3f" : p < 100 ? "%2.2f" : "%3.1f", p);
}

const Display inputGain = [](float v) { return decibels(inputGainDb(v)); };
const Display release = [](float v) { return milliseconds(releaseMs(v)); };
const Display onOff = [](float v) { return std::string(v > 0.5f ? "In" : "Out"); };
// The middle third shows "None", so this word is found at neither end of the range.
const Display ditherMode = [](float v) { return std::string(v < 0.33f ? "24" : v > 0.66f ? "16" : "None"); };
const Display ditherType = [](float v)
{
    // Cutting off the fraction gives 0 to 3 over the four quarters, and 4 only at exactly 1.0.
    // "Type 4" thus has a single position, which a search that skips the upper end would miss.
    const int t = static_cast<int>(4.0f * v);
    return t == 0 ? std::string("TPDF") : "Type " + std::to_string(t);
};
// Adding 0.0 turns the negative zero of -30.0 * 0 into a positive one, so the upper end prints
// "0.0" and not "-0.0".
const Display falling = [](float v) { return printed("%.1f", -30.0 * v + 0.0); }; // a threshold, 0 to -30

// Many normalised values can share one text, so each case judges the value found with accepts
// instead of comparing it with a single number.
struct SearchCase
{
    const char* what;
    Display display;
    const char* label;
    const char* wanted;
    std::function<bool(float)> accepts;
};

class ParameterSearchTest : public testing::TestWithParam<SearchCase>
{
};

// The search sees only the texts the probe returns. The display is called once more for the
// failure message, to show what the found value reads as.
TEST_P(ParameterSearchTest, findsTheValueThatDisplaysTheWantedText)
{
    const SearchCase& c = GetParam();
    CProbe probe(c.display);
    const float found = findDisplayedValue(probe, c.wanted, c.label, c.what);
    EXPECT_TRUE(c.accepts(found)) << c.what << " = " << c.wanted << " gave " << found << " displaying "
                                  << c.display(found);
}

bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKinds, ParameterSearchTest,
    testing::Values(
        // The middle of the values displaying "+6.00" is +6 dB itself, not the +5.995 at the edge of them.
        SearchCase{"Input Gain", inputGain, "dB", "+6",
                   [](float v) { return near(inputGainDb(v), 6.0, 1e-4); }},
        SearchCase{"Input Gain", inputGain, "dB", "6 dB",
                   [](float v) { return near(inputGainDb(v), 6.0, 1e-4); }},
        SearchCase{"Input Gain", inputGain, "dB", "-12.0",
                   [](float v) { return near(inputGainDb(v), -12.0, 1e-4); }},
        SearchCase{"Input Gain", inputGain, "dB", "0",
                   [](float v) { return near(inputGainDb(v), 0.0, 1e-5); }},
        SearchCase{"Input Gain", inputGain, "dB", "+0.5",
                   [](float v) { return near(inputGainDb(v), 0.5, 1e-4); }},
        // A text that reaches an end of the range is set at that end.
        SearchCase{"Input Gain", inputGain, "dB", "+18", [](float v) { return v == 1.0f; }},
        SearchCase{"Input Gain", inputGain, "dB", "-18.0", [](float v) { return v == 0.0f; }},
        SearchCase{"Release", release, "mS", "1038", [](float v) { return v == 1.0f; }},
        SearchCase{"Release", release, "mS", "0.052", [](float v) { return v == 0.0f; }},
        SearchCase{"Release", release, "mS", "120 ms",
                   [](float v) { return near(releaseMs(v), 120.0, 0.01); }},
        SearchCase{"Release", release, "mS", "2.5", [](float v) { return near(releaseMs(v), 2.5, 0.001); }},
        // Between two displayed values the nearer one is taken.
        SearchCase{"Release", release, "mS", "999.6",
                   [](float v) { return milliseconds(releaseMs(v)) == "999.6"; }},
        SearchCase{"Auto Gain", onOff, "", "in", [](float v) { return v == 1.0f; }},
        SearchCase{"Auto Gain", onOff, "", "OUT", [](float v) { return v == 0.0f; }},
        SearchCase{"Dither Mode", ditherMode, "", "None", [](float v) { return v > 0.33f && v < 0.66f; }},
        SearchCase{"Dither Mode", ditherMode, "", "24", [](float v) { return v == 0.0f; }},
        SearchCase{"Dither Mode", ditherMode, "", "16", [](float v) { return v == 1.0f; }},
        SearchCase{"Dither Type", ditherType, "", "type 2", [](float v) { return v >= 0.5f && v < 0.75f; }},
        SearchCase{"Dither Type", ditherType, "", "Type 4", [](float v) { return v == 1.0f; }},
        SearchCase{"Threshold", falling, "dB", "-7.5", [](float v) { return near(v, 0.25, 1e-3); }},
        SearchCase{"Threshold", falling, "dB", "0", [](float v) { return v == 0.0f; }}),
    [](const auto& testCase)
    { return caseName(std::string(testCase.param.what) + " " + testCase.param.wanted, testCase.index); });

struct RefusalCase
{
    Display display;
    const char* label;
    const char* wanted;
    const char* message; // part of the error text
};

class ParameterRefusalTest : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(ParameterRefusalTest, namesTheReachableValues)
{
    const RefusalCase& c = GetParam();
    CProbe probe(c.display);
    try
    {
        findDisplayedValue(probe, c.wanted, c.label, "P");
        // Reached only when the call returned a value instead of throwing. An exception of another
        // type is not caught here and fails the test as well.
        FAIL() << c.wanted << " was accepted";
    }
    catch (const CRenderError& error)
    {
        EXPECT_EQ(error.code(), merlow::render::kExitUsage);
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
}

// The messages quote the display's own texts, with the smaller number first even where the display
// falls. Words are listed as they appear from 0 to 1, hence "Out, In", and "Type 4" is among them
// although only the very end shows it. The 0.05 ms case is just below 0.052, the smallest time
// displayed.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ParameterRefusalTest,
    testing::Values(RefusalCase{inputGain, "dB", "+20", "value outside its range (-18.0 to +18.0 dB)"},
                    RefusalCase{inputGain, "dB", "-18.1", "value outside its range"},
                    RefusalCase{release, "mS", "0.05", "value outside its range (0.052 to 1038 mS)"},
                    RefusalCase{falling, "dB", "+1", "value outside its range (-30.0 to 0.0 dB)"},
                    RefusalCase{inputGain, "dB", "loud", "not a value P displays"},
                    RefusalCase{onOff, "", "maybe", "it displays: Out, In"},
                    RefusalCase{ditherType, "", "Type 5", "TPDF, Type 1, Type 2, Type 3, Type 4"}),
    [](const auto& testCase) { return caseName(testCase.param.wanted, testCase.index); });

} // namespace
