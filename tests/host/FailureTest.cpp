// Bad input of every kind ends with one clear line on stderr, its exit code, and no file written.
#include "HostTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace merlow::test;

namespace
{

// Starts the program with bad plug-ins, bad files and bad command lines, and expects one line on
// stderr and the matching exit code: broadly 3 for the plug-in, 2 for files and 1 for the command
// line. Each kind has a table of cases and one parameterised test that runs a row and hands the
// result to this check. The tests for plug-ins and files also list the scratch folder to show that
// nothing was added. The last test covers the successful answers to --help and --version.
void expectOneLine(const RunResult& run, int exitCode, const std::string& message)
{
    EXPECT_EQ(run.exitCode, exitCode) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // One newline means one finished line: a second message would fail, and so would a line left
    // without its end.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(run.err.rfind("merlow-render: ", 0), 0u) << run.err;
}

struct LibraryCase
{
    const char* library; // empty: a text file posing as a library
    // A part of the expected line, which also goes into the name of the test.
    const char* message;
};

class RefusedLibrary : public testing::TestWithParam<LibraryCase>
{
};

TEST_P(RefusedLibrary, isNamedAndNothingIsWritten)
{
    const LibraryCase& c = GetParam();
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), impulse(2, 100, 0, 1.0f));
    // Written for each row, even those that do not load it, so that one expected listing fits them
    // all.
    writeTextFile(folder.path("text.so"), "not a library\n");
    const std::string library = *c.library != '\0' ? c.library : folder.path("text.so");
    const RunResult run = runRender({"--plugin", library, folder.path("in.wav"), folder.path("out.wav")});
    expectOneLine(run, 3, c.message);
    // The exact listing rules out a temporary file left behind as well as an out.wav.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "text.so"}));
}

// The magic number in the third message is the 'N', 'o', 'p', 'e' of the broken library, first
// letter in the highest byte: 4E 6F 70 65.
INSTANTIATE_TEST_SUITE_P(
    NotPlugins, RefusedLibrary,
    testing::Values(
        LibraryCase{BROKEN_NO_ENTRY_PLUGIN, "is not a VST 2.4 plug-in: it has no VSTPluginMain or main"},
        LibraryCase{BROKEN_NULL_EFFECT_PLUGIN, "did not create a plug-in: its entry point returned none"},
        LibraryCase{BROKEN_WRONG_MAGIC_PLUGIN, "wrong magic number 0x4E6F7065 (expected 0x56737450)"},
        LibraryCase{"/nonexistent/Plugin.so", "cannot open plug-in '/nonexistent/Plugin.so'"},
        LibraryCase{"", "cannot load plug-in"}),
    [](const auto& testCase) { return caseName(testCase.param.message, testCase.index); });

struct FileCase
{
    // Only names the test and labels a failure; the run does not depend on it.
    const char* what;
    std::vector<std::string> arguments; // "@name" stands for that name in the scratch folder
    int exitCode;
    const char* message;
};

class RefusedFiles : public testing::TestWithParam<FileCase>
{
};

TEST_P(RefusedFiles, areNamedAndNothingIsWritten)
{
    const FileCase& c = GetParam();
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), impulse(2, 100, 0, 1.0f));
    writeTextFile(folder.path("text.wav"), "RIFF? no, only text\n");
    // Built as one channel of 100 frames and then declared to have three, so the samples must grow
    // to 300 to keep it at 100 frames.
    AudioData surround = impulse(1, 100, 0, 1.0f);
    surround.channels = 3;
    surround.samples.resize(300);
    writeAudio(folder.path("surround.wav"), surround);
    // Stands in for a folder given as input or output, and has to exist for "sub/../in.wav" to
    // lead back to in.wav.
    std::filesystem::create_directory(folder.path("sub"));
    const auto before = folder.entries();

    // A row may name another plug-in after this one, as the mono case does; it relies on the later
    // --plugin winning.
    std::vector<std::string> arguments{"--plugin", FAKE_GAIN_PLUGIN};
    // "@out.wav" becomes out.wav inside the scratch folder, while options and their values pass
    // through unchanged.
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument[0] == '@' ? folder.path(argument.substr(1)) : argument);
    const RunResult run = runRender(arguments);
    expectOneLine(run, c.exitCode, c.message);
    EXPECT_EQ(folder.entries(), before) << c.what;
    // The listing shows names only, so an input that was overwritten would go unnoticed there; its
    // 100 frames are read again.
    EXPECT_EQ(readAudio(folder.path("in.wav")).frames(), 100u);
}

// The code follows the cause, not the table: a sample format that FLAC cannot hold is a fault of
// the command line (1), and a plug-in with too few channels is one of the plug-in (3). The row
// with "sub/../in.wav" shows that comparing the two paths as text is not enough to spot the input.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, RefusedFiles,
    testing::Values(
        FileCase{"missing input", {"@missing.wav", "@out.wav"}, 2, "cannot read"},
        FileCase{"not audio", {"@text.wav", "@out.wav"}, 2, "is not a WAV, AIFF or FLAC file"},
        FileCase{"too many channels", {"@surround.wav", "@out.wav"}, 2, "has 3 channels"},
        FileCase{"input is a folder", {"@sub/.", "@out.wav"}, 2, "not a regular file"},
        FileCase{"output folder missing", {"@in.wav", "@nowhere/out.wav"}, 2, "cannot write"},
        FileCase{"output is a folder", {"@in.wav", "@sub/."}, 2, "cannot tell the output type"},
        FileCase{"unknown output type", {"@in.wav", "@out.mp3"}, 2, "name it .wav, .aif, .aiff or .flac"},
        FileCase{"output is input", {"@in.wav", "@in.wav"}, 2, "is the INPUT file"},
        FileCase{"output is input by another name", {"@in.wav", "@sub/../in.wav"}, 2, "is the INPUT file"},
        FileCase{"preset saved over the input",
                 {"--save-preset", "@in.wav", "@in.wav", "@out.wav"},
                 2,
                 "is the INPUT file"},
        FileCase{"float in FLAC",
                 {"--format", "float", "@in.wav", "@out.flac"},
                 1,
                 "cannot hold that sample format"},
        FileCase{"mono plug-in, stereo file",
                 {"--plugin", FAKE_PLAIN_PLUGIN, "@in.wav", "@out.wav"},
                 3,
                 "has 1 input(s) and 1 output(s); it cannot render a stereo file"},
        // These fail after the audio was rendered: its temporary file must go as well.
        FileCase{"screenshot folder missing",
                 {"--screenshot", "@nowhere/editor.png", "@in.wav", "@out.wav"},
                 2,
                 "cannot write"},
        FileCase{"state folder missing",
                 {"--state-out", "@nowhere/job.state", "@in.wav", "@out.wav"},
                 2,
                 "cannot write"}),
    [](const auto& testCase) { return caseName(testCase.param.what, testCase.index); });

struct UsageCase
{
    std::vector<std::string> arguments;
    const char* message;
};

class RefusedUsage : public testing::TestWithParam<UsageCase>
{
};

TEST_P(RefusedUsage, pointsToTheHelp)
{
    // No scratch folder and no files: a.wav and the others are mere names, so the command line has
    // to be refused before any input is opened, or the exit code would be 2.
    const RunResult run = runRender(GetParam().arguments);
    expectOneLine(run, 1, GetParam().message);
    // The hint must share the line with the message, since only one line is allowed.
    EXPECT_NE(run.err.find("(see merlow-render --help)"), std::string::npos);
}

// Number limits are tried just outside the range where it matters: 0 and 8193 for blocks of 1 to
// 8192. "--plugin" comes last in its row so that no argument is left to be its value.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusedUsage,
    testing::Values(UsageCase{{}, "INPUT and OUTPUT files are needed"},
                    UsageCase{{"--loud", "a.wav", "b.wav"}, "unknown option '--loud'"},
                    UsageCase{{"--block", "0", "a.wav", "b.wav"}, "from 1 to 8192"},
                    UsageCase{{"--block", "8193", "a.wav", "b.wav"}, "from 1 to 8192"},
                    UsageCase{{"--format", "32", "a.wav", "b.wav"}, "float, 24 or 16"},
                    UsageCase{{"a.wav", "b.wav", "--plugin"}, "--plugin needs a value"},
                    UsageCase{{"--list", "a.wav"}, "--list renders nothing"},
                    UsageCase{{"a.wav", "b.wav", "c.wav"}, "several INPUT files need --output-dir"},
                    UsageCase{{"--output-type", "flac", "a.wav", "b.wav"}, "goes with --output-dir"},
                    UsageCase{{"-j", "0", "--output-dir", "o", "a.wav"}, "from 1 to 256"},
                    UsageCase{{"--output-dir", "o", "--screenshot", "e.png", "a.wav", "b.wav"},
                              "are for one file"},
                    UsageCase{{"--target-lufs", "+3", "a.wav", "b.wav"}, "from -70 to 0 LUFS"},
                    UsageCase{{"--ceiling-dbtp", "-2", "a.wav", "b.wav"}, "goes with --target-lufs"}),
    [](const auto& testCase) { return caseName(testCase.param.message, testCase.index); });

TEST(Help, teachesUsageOptionsTheDefaultPluginAndExitCodes)
{
    const RunResult run = runRender({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* expected : {"Usage: merlow-render [options] INPUT OUTPUT", "--set NAME=VALUE",
                                 "--set-normalised", "--keep-latency", "--preset NAME", "--state-in FILE",
                                 "--screenshot FILE.png", "lib/vst/MerlowLimiter.so", "Exit codes"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected;
    // Two steps up from the program and down again: /x/bin/merlow-render gives
    // /x/lib/vst/MerlowLimiter.so. The loop above finds only the relative end of the path; this
    // asks for the full path, which depends on where the program is installed.
    const std::string defaultPlugin =
        (std::filesystem::path(MERLOW_RENDER_PROGRAM).parent_path().parent_path() /
         "lib/vst/MerlowLimiter.so")
            .string();
    EXPECT_NE(run.out.find(defaultPlugin), std::string::npos) << run.out;

    const RunResult version = runRender({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, so --version may print nothing besides this line.
    EXPECT_EQ(version.out, "merlow-render " MERLOW_RENDER_VERSION "\n");
}

} // namespace
