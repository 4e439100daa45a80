// Parameters from the command line: by name or index, in display units or normalised, and --list.
#include "HostTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace merlow::test;

namespace
{

// Turns decibels into a factor on the amplitude: -6 dB gives about 0.501 and +6 dB about 1.995.
float decibelsToGain(double db)
{
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

struct SettingCase
{
    std::vector<std::string> options;
    float gain; // what the fake plug-in then multiplies by
};

class ParameterSetting : public testing::TestWithParam<SettingCase>
{
};

// Measures the gain from outside: a single impulse goes through the fake plug-in, and its height
// in the output shows which setting took effect.
TEST_P(ParameterSetting, reachesThePluginBeforeRendering)
{
    const SettingCase& c = GetParam();
    CScratchFolder folder;
    // With a height of 0.25, even the largest gain used here, +12 dB or about 3.98, leaves the
    // impulse just below full scale.
    writeAudio(folder.path("in.wav"), impulse(2, 200, 10, 0.25f));
    std::vector<std::string> arguments{"--plugin", FAKE_GAIN_PLUGIN, "--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {folder.path("in.wav"), folder.path("out.wav")});
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const AudioData out = readAudio(folder.path("out.wav"));
    // Dividing by the input height leaves the gain with its sign, so inverted polarity reads as
    // -1. Looking at frame 10 also fails an output that is shifted in time.
    EXPECT_NEAR(out.at(10, 0) / 0.25f, c.gain, 1e-4f);
}

// Gain runs from -24 to +12 dB, so a normalised 0.5 is -24 + 36 * 0.5 = -6 dB. Parameter 0 is Gain
// and 1 is Polarity. Tests are named after the last option, with the index telling repeated ones
// apart.
INSTANTIATE_TEST_SUITE_P(Forms, ParameterSetting,
                         testing::Values(SettingCase{{"--set", "Gain=-6"}, decibelsToGain(-6)},
                                         SettingCase{{"--set", "gain=-6 dB"}, decibelsToGain(-6)},
                                         SettingCase{{"--set", "0=+6"}, decibelsToGain(6)},
                                         SettingCase{{"--set=Gain=-23.5"}, decibelsToGain(-23.5)},
                                         SettingCase{{"--set", "Polarity=invert"}, -1.0f},
                                         SettingCase{{"--set-normalised", "Gain=0.5"}, decibelsToGain(-6)},
                                         SettingCase{{"--set-normalised", "1=1"}, -1.0f},
                                         // Given twice, the last one counts.
                                         SettingCase{{"--set", "Gain=-6", "--set", "Gain=+12"},
                                                     decibelsToGain(12)}),
                         [](const auto& testCase)
                         { return caseName(testCase.param.options.back(), testCase.index); });

struct RefusalCase
{
    std::vector<std::string> options;
    const char* message;
};

class ParameterRefusal : public testing::TestWithParam<RefusalCase>
{
};

// Runs without --quiet, so the empty standard output below shows that the mistake is caught before
// anything is reported.
TEST_P(ParameterRefusal, failsWithOneLineAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), impulse(2, 200, 10, 0.25f));
    std::vector<std::string> arguments{"--plugin", FAKE_GAIN_PLUGIN};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {folder.path("in.wav"), folder.path("out.wav")});
    const RunResult run = runRender(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Exactly one line break: the message stands alone, with no usage text or second error after
    // it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    // The input is the only file left, so a refused run leaves no output, not even an empty one.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"in.wav"});
}

// The index 2 is the first one past the plug-in's two parameters. For normalised values, a number
// out of range and a text that is no number get different messages.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, ParameterRefusal,
    testing::Values(
        RefusalCase{{"--set", "Gain=+20"}, "Gain=+20: value outside its range (-24.00 to +12.00 dB)"},
        RefusalCase{{"--set", "Volume=3"}, "unknown parameter 'Volume'"},
        RefusalCase{{"--set", "2=0"}, "unknown parameter '2'"},
        RefusalCase{{"--set", "Polarity=sideways"}, "it displays: Normal, Invert"},
        RefusalCase{{"--set-normalised", "Gain=1.5"}, "value outside its range (0 to 1)"},
        RefusalCase{{"--set-normalised", "Gain=half"}, "a normalised value is a number from 0 to 1"},
        RefusalCase{{"--set", "Gain"}, "--set wants NAME=VALUE"}),
    [](const auto& testCase) { return caseName(testCase.param.options.back(), testCase.index); });

// Needs no audio files. The whole text is compared, so column widths count, and so does the
// absence of trailing blanks where a parameter has no unit.
TEST(ParameterList, printsEveryParameterAlignedAfterTheStateOptions)
{
    const RunResult plain = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--list"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "#  Name      Value   Unit\n"
                         "0  Gain      0.00    dB\n"
                         "1  Polarity  Normal\n");

    // Settings given before --list show in the table, one chosen by name and one by index. The
    // longer "-12.00" still fits the value column, so the unit stays in place.
    const RunResult set =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--set", "Gain=-12", "--set", "1=Invert", "--list"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, "#  Name      Value   Unit\n"
                       "0  Gain      -12.00  dB\n"
                       "1  Polarity  Invert\n");
}

} // namespace
