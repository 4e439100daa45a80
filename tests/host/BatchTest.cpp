// Several files in one run: rendered a few at once, each through its own plug-in instance, a line for
// each, a failure that stops no other, and the JSON report read back.
#include "HostTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace merlow::test;
using nlohmann::json;

namespace
{

// Runs the render program on generated clicks and on names that cannot be read, and judges it from
// outside: exit code, printed text, files written, the log of plug-in calls and the parsed report.
// The fixture writes its inputs before each test, and its render() puts the plug-in and a gain of
// -6 ahead of the options a test adds, so the expected levels follow from that one setting. The
// last test does without the fixture, as it needs a longer signal whose loudness can be measured.
constexpr int kFakeLatency = 7;

// The search resumes one character after the start of the last match, so overlapping matches count
// too: "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class Batch : public testing::Test
{
  protected:
    // in0.wav to in4.wav get 3000, 4500, 6000, 7500 and 9000 frames in two channels, with a click
    // of 0.5 at frame 50. The tests compute expected lengths and levels from these numbers.
    void SetUp() override
    {
        // Different lengths, so the files finish in an order of their own.
        for (int i = 0; i < 5; ++i)
            writeAudio(folder.path("in" + std::to_string(i) + ".wav"), impulse(2, 3000 + 1500 * i, 50, 0.5f));
    }
    std::vector<std::string> inputs() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < 5; ++i)
            names.push_back(folder.path("in" + std::to_string(i) + ".wav"));
        return names;
    }
    // All plug-in instances of the run log their calls to one file, named through the environment,
    // so the calls can be counted over the whole batch.
    RunResult render(std::vector<std::string> options)
    {
        std::vector<std::string> arguments{"--plugin", FAKE_GAIN_PLUGIN, "--set", "Gain=-6"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runRender(arguments, {"FAKE_VST_LOG=" + folder.path("calls.log")});
    }
    // GoogleTest builds a new fixture for each test, so no test counts the calls or lists the
    // files of another.
    CScratchFolder folder;
};

TEST_F(Batch, rendersEveryFileAtOnceAndAFailureStopsNoOther)
{
    std::vector<std::string> arguments{"-j", "3", "--output-dir", folder.path("out")};
    const std::vector<std::string> named = inputs();
    // The unreadable file is named third, with three good ones after it, so a run that gave up at
    // the failure would not reach five outputs.
    arguments.insert(arguments.end(), named.begin(), named.begin() + 2);
    arguments.push_back(folder.path("missing.wav"));
    arguments.insert(arguments.end(), named.begin() + 2, named.end());
    const RunResult run = render(arguments);

    // One bad file decides the exit code of the whole run, even though the other five succeed.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("missing.wav: cannot read"), std::string::npos) << run.err;
    EXPECT_EQ(count(run.out, " -> "), 5u) << run.out;
    EXPECT_NE(run.out.find("5 of 6 files rendered"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("failed: " + folder.path("missing.wav")), std::string::npos) << run.out;
    for (int i = 0; i < 5; ++i)
    {
        const AudioData out = readAudio(folder.path("out/in" + std::to_string(i) + ".wav"));
        ASSERT_EQ(out.frames(), 3000u + 1500u * static_cast<size_t>(i));
        // A gain of -6 dB is a factor of 0.501, so the click of 0.5 comes out as about 0.2506. It
        // must still be at frame 50: the plug-in's delay of 7 samples has been taken out.
        EXPECT_NEAR(out.at(50, 1), 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-4f);
    }
    // One instance for each file that could be read, each opened, resumed and closed.
    const std::string calls = readTextFile(folder.path("calls.log"));
    // The newline in the pattern keeps out log lines that merely begin with the word. A sixth
    // "open" would mean a plug-in was started for the missing file.
    EXPECT_EQ(count(calls, "open\n"), 5u);
    EXPECT_EQ(count(calls, "resume\n"), 5u);
    EXPECT_EQ(count(calls, "close\n"), 5u);
}

TEST_F(Batch, theOutputTypeCanBeChosenAndClashingNamesAreRefused)
{
    const RunResult converted =
        render({"--quiet", "--output-dir", folder.path("flac"), "--output-type", "flac", "--format", "24",
                folder.path("in0.wav"), folder.path("in1.wav")});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(readAudio(folder.path("flac/in1.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);

    // A second in0.wav in another folder: both inputs would become out/in0.wav.
    std::filesystem::create_directory(folder.path("sub"));
    writeAudio(folder.path("sub/in0.wav"), impulse(1, 100, 0, 0.5f));
    // Listed after the first render, so the comparison below also fails if the refused run so much
    // as creates the folder "out".
    const auto before = folder.entries();
    const RunResult clash =
        render({"--output-dir", folder.path("out"), folder.path("in0.wav"), folder.path("sub/in0.wav")});
    EXPECT_EQ(clash.exitCode, 1);
    EXPECT_NE(clash.err.find("would both be written to"), std::string::npos) << clash.err;
    EXPECT_EQ(folder.entries(), before);
}

TEST_F(Batch, theJsonReportHoldsEveryFileInTheOrderNamed)
{
    const std::string report = folder.path("report.json");
    // in3.wav (7500 frames) is named before the shorter in1.wav (4500), so neither the order of
    // finishing nor that of the names can pass for the order on the command line.
    const RunResult run =
        render({"-j", "2", "--quiet", "--report-json", report, "--output-dir", folder.path("out"),
                folder.path("in3.wav"), folder.path("missing.wav"), folder.path("in1.wav")});
    EXPECT_EQ(run.exitCode, 2) << run.err;

    const json files = json::parse(readTextFile(report));
    ASSERT_TRUE(files.is_array());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]["input"], folder.path("in3.wav"));
    EXPECT_EQ(files[0]["output"], folder.path("out/in3.wav"));
    EXPECT_EQ(files[1]["status"], "failed");
    EXPECT_EQ(files[1]["exit_code"], 2);
    // On a const object operator[] does not insert a key and requires it to exist, so a failed
    // file must carry output_level as an explicit null.
    EXPECT_TRUE(files[1]["output_level"].is_null());
    for (const json& file : {files[0], files[2]})
    {
        EXPECT_EQ(file["status"], "rendered");
        EXPECT_EQ(file["latency_samples"], kFakeLatency);
        EXPECT_GT(file["realtime_factor"].get<double>(), 0.0);
        // The reduction is reported as a positive number: a gain of -6 dB reads as 6.
        EXPECT_NEAR(file["largest_gain_reduction_db"].get<double>(), 6.0, 0.01);
        const json& in = file["input_level"];
        const json& out = file["output_level"];
        // A click of 0.5 peaks at -6.02 dBFS, and the output 6 dB lower, at about -12.02.
        EXPECT_NEAR(in["sample_peak_dbfs"].get<double>(), 20 * std::log10(0.5), 1e-4);
        EXPECT_NEAR(out["sample_peak_dbfs"].get<double>() - in["sample_peak_dbfs"].get<double>(), -6.0, 1e-3);
        EXPECT_GE(out["true_peak_dbtp"].get<double>(), out["sample_peak_dbfs"].get<double>());
        // Present for every file, as null where a lone click has no loudness to gate.
        for (const char* key : {"integrated_lufs", "loudness_range_lu", "short_term_max_lufs"})
            EXPECT_TRUE(in.contains(key) && out.contains(key)) << key;
    }
}

TEST(JsonReport, toStandardOutputItIsAllThatIsPrinted)
{
    CScratchFolder folder;
    // Three seconds of music rather than a click, which fills the three-second window of
    // short-term loudness once.
    writeAudio(folder.path("in.wav"), demoMix(3.0, 0.25f));
    const RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--set", "Gain=-6", "--report-json", "-",
                                     folder.path("in.wav"), folder.path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json files = json::parse(run.out); // throws if anything else is printed with it
    ASSERT_EQ(files.size(), 1u);
    const json& in = files[0]["input_level"];
    const json& out = files[0]["output_level"];
    EXPECT_NEAR(out["integrated_lufs"].get<double>() - in["integrated_lufs"].get<double>(), -6.0, 0.01);
    EXPECT_NEAR(out["short_term_max_lufs"].get<double>() - in["short_term_max_lufs"].get<double>(), -6.0,
                0.01);
    // The loudness range is a difference between two levels, so an even gain leaves it where it
    // was.
    EXPECT_NEAR(out["loudness_range_lu"].get<double>(), in["loudness_range_lu"].get<double>(), 0.05);
    EXPECT_GE(in["short_term_max_lufs"].get<double>(), in["integrated_lufs"].get<double>());
}

} // namespace
