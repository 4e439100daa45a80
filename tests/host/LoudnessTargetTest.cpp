// The loudness-target search against small models of a limiter whose passes cost nothing: loud and quiet
// targets, ceilings that bind or not, an Output Gain after which another stage holds peaks, and targets
// out of reach. The real plug-in is searched end to end in the limiter's own suite.
#include "HostTestSupport.h"
#include "host/LoudnessTarget.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace merlow::render;

namespace
{

// Input at -20 LUFS with true peaks of -3 dBTP. The limiter passes it unchanged up to -12 LUFS and then
// gains a third of the Input Gain; its true peaks rise one to one until they stand about 1 dB over full
// scale. Both move unevenly by a few hundredths, as limited music does.
struct Model
{
    bool holdsPeaksAfterOutput = false; // a stage after the Output Gain keeps true peaks at +0.3 dBTP
    bool silent = false;

    PassFigures operator()(const TargetGains& gains) const
    {
        if (silent)
            return {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        const double driven = -20.0 + gains.inputDb;
        const double limited = driven < -12.0 ? driven : -12.0 + (driven + 12.0) / 3.0;
        const double uneven = 0.03 * std::sin(7.0 * gains.inputDb);
        const double peak = std::min(-3.0 + gains.inputDb, 0.8 + 0.05 * gains.inputDb) + uneven;
        double truePeak = peak + gains.outputDb;
        if (holdsPeaksAfterOutput)
            truePeak = std::min(truePeak, 0.3);
        return {limited + gains.outputDb + 0.5 * uneven, truePeak};
    }
};

struct SearchCase
{
    const char* what;
    double target;
    Model model;
    bool reached;
    int mostPasses;
    const char* failure; // part of it, when not reached
};

class TargetSearch : public testing::TestWithParam<SearchCase>
{
};

TEST_P(TargetSearch, settlesInAFewPassesOrSaysWhyNot)
{
    const SearchCase& c = GetParam();
    TargetRequest request;
    request.loudnessLufs = c.target;
    request.ceilingDbtp = -1.0;
    int calls = 0;
    TargetGains lastAsked;
    PassFigures lastMeasured;
    const TargetOutcome outcome =
        searchLoudnessTarget(request,
                             [&](TargetGains& gains)
                             {
                                 // The plug-in shows two decimals.
                                 gains.inputDb = std::round(gains.inputDb * 100) / 100;
                                 gains.outputDb = std::round(gains.outputDb * 100) / 100;
                                 ++calls;
                                 lastAsked = gains;
                                 lastMeasured = c.model(gains);
                                 return lastMeasured;
                             });

    // The outcome is the last pass rendered, since that pass's output is the one written.
    EXPECT_EQ(outcome.passes, calls);
    EXPECT_EQ(outcome.gains.inputDb, lastAsked.inputDb);
    EXPECT_EQ(outcome.gains.outputDb, lastAsked.outputDb);
    EXPECT_EQ(outcome.figures.loudnessLufs, lastMeasured.loudnessLufs);
    EXPECT_LE(calls, c.mostPasses);
    EXPECT_EQ(outcome.reached, c.reached) << outcome.failure;
    EXPECT_GE(outcome.gains.inputDb, request.inputMinDb);
    EXPECT_LE(outcome.gains.inputDb, request.inputMaxDb);
    EXPECT_LE(outcome.gains.outputDb, request.outputMaxDb);
    if (c.reached)
    {
        EXPECT_NEAR(outcome.figures.loudnessLufs, c.target, kTargetTolerance);
        EXPECT_LE(outcome.figures.truePeakDbtp, request.ceilingDbtp);
        EXPECT_EQ(outcome.failure, "");
    }
    else
        EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
}

INSTANTIATE_TEST_SUITE_P(
    Models, TargetSearch,
    testing::Values(SearchCase{"ceiling binds", -14.0, Model{}, true, 6, ""},
                    SearchCase{"ceiling free", -23.0, Model{}, true, 4, ""},
                    SearchCase{"below the input gain range", -40.0, Model{}, true, 6, ""},
                    SearchCase{"peaks held after the output gain", -14.0, Model{true}, true, 10, ""},
                    SearchCase{"too loud", -9.0, Model{}, false, 8,
                               "the loudest it gets under the ceiling is"},
                    SearchCase{"too quiet", -70.0, Model{}, false, 6, "the quietest it gets is"},
                    SearchCase{"silence", -14.0, Model{false, true}, false, 1, "cannot be measured"}),
    [](const auto& testCase) { return merlow::test::caseName(testCase.param.what, testCase.index); });

} // namespace
