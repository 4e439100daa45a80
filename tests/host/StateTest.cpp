// Plug-in state beside a batch job: preset files and bank state, saved after one render and restored
// before the next, and the editor picture.
#include "HostTestSupport.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace merlow::test;

namespace
{

class StateFiles : public testing::Test
{
  protected:
    // The impulse at frame 30 has a height of 0.25, which leaves room for the +6 dB case below
    // full scale.
    void SetUp() override { writeAudio(folder.path("in.wav"), impulse(2, 300, 30, 0.25f)); }

    // Options go before the two file names, which stay last. All renders of one test write to the
    // same calls.log, which keeps the calls of earlier runs.
    RunResult render(std::vector<std::string> options, const std::string& output = "out.wav")
    {
        std::vector<std::string> arguments{"--plugin", FAKE_GAIN_PLUGIN, "--quiet"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {folder.path("in.wav"), folder.path(output)});
        return runRender(arguments, {"FAKE_VST_LOG=" + folder.path("calls.log")});
    }

    // Divides the impulse's height by the 0.25 that went in. The sign is kept, so an inverted
    // polarity shows as a negative gain.
    float gainOf(const std::string& output) { return readAudio(folder.path(output)).at(30, 0) / 0.25f; }

    CScratchFolder folder;
};

// For example, -6 dB gives 0.501 and +6 dB gives 1.995.
float decibelsToGain(double db)
{
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

TEST_F(StateFiles, presetAndBankStateRoundTripThroughFiles)
{
    const std::string preset = folder.path("quiet.vpt"), state = folder.path("job.state");
    // The two files are made to differ in both settings, gain and polarity, so the renders below
    // show which of them took effect.
    ASSERT_EQ(render({"--set", "Gain=-6", "--save-preset", preset}).exitCode, 0);
    ASSERT_EQ(render({"--set", "Gain=+6", "--set", "Polarity=Invert", "--state-out", state}).exitCode, 0);
    EXPECT_EQ(readTextFile(preset).substr(0, 4), "FGP1");
    EXPECT_EQ(readTextFile(state).substr(0, 4), "FGB1");

    ASSERT_EQ(render({"--preset", preset}, "a.wav").exitCode, 0);
    EXPECT_NEAR(gainOf("a.wav"), decibelsToGain(-6), 1e-4f);
    ASSERT_EQ(render({"--state-in", state}, "b.wav").exitCode, 0);
    EXPECT_NEAR(gainOf("b.wav"), -decibelsToGain(6), 1e-4f);

    // The bank state first, then the preset over it, then single settings over both.
    ASSERT_EQ(render({"--set", "Polarity=Invert", "--preset", preset, "--state-in", state}, "c.wav").exitCode,
              0);
    // The expected gain is -0.501. The size comes from the preset, which replaced the bank's +6
    // dB; the minus sign comes from --set, because the preset alone gives a positive gain. The
    // options were passed in the reverse order, so their place on the command line must not
    // matter.
    EXPECT_NEAR(gainOf("c.wav"), -decibelsToGain(-6), 1e-4f);

    // Restored as a DAW restores a project: after open and before resume.
    const std::string calls = readTextFile(folder.path("calls.log"));
    // Searching back for the first call of a run skips the earlier renders in the log. A missing
    // setChunk call cannot pass unnoticed: find then gives npos, the largest value, and the
    // comparison with the call after it fails.
    const auto lastRun = calls.rfind("version 2400");
    const auto bank = calls.find("setChunk bank", lastRun), program = calls.find("setChunk preset", lastRun);
    EXPECT_LT(calls.find("open", lastRun), bank);
    EXPECT_LT(bank, program);
    EXPECT_LT(program, calls.find("resume", lastRun));
}

TEST_F(StateFiles, aPresetTheHostCannotUseIsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        std::string content;
        int exitCode;
        const char* message;
    };
    // Exit code 3 means that the plug-in itself turned the content down; 2 means that the host
    // refused the file beforehand. The last content is one byte longer than 1 MiB.
    const Case cases[] = {{"FGB1 a bank, not a preset", 3, "the plug-in refused the preset file"},
                          {"", 2, "is empty"},
                          {std::string((1 << 20) + 1, 'x'), 2, "is too large to be one"}};
    for (const Case& c : cases)
    {
        writeTextFile(folder.path("bad.vpt"), c.content);
        const RunResult run =
            render({"--preset", folder.path("bad.vpt"), "--save-preset", folder.path("new.vpt")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The full listing shows that neither out.wav nor new.vpt was begun, although both were
        // asked for.
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"bad.vpt", "calls.log", "in.wav"}));
    }
    // Too large is decided from the size alone: the plug-in never sees it.
    EXPECT_EQ(readTextFile(folder.path("calls.log")).find("x"), std::string::npos);
}

TEST_F(StateFiles, theEditorPictureIsTakenAfterTheLastBlock)
{
    const RunResult run = render({"--set", "Gain=-3", "--screenshot", folder.path("editor.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The fake plug-in's picture is the PNG signature followed by its current gain as text, which
    // shows that the setting was in force when the picture was taken.
    EXPECT_EQ(readTextFile(folder.path("editor.png")), "\x89PNG\r\n\x1a\nfake editor, gain -3.00");
    const std::string calls = readTextFile(folder.path("calls.log"));
    // The picture has to be taken while the plug-in is still running, before suspend.
    EXPECT_LT(calls.find("process"), calls.find("screenshot"));
    EXPECT_LT(calls.find("screenshot"), calls.find("suspend"));
}

TEST(EditorPicture, aPluginThatCannotDrawItsEditorFailsButKeepsTheAudio)
{
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), impulse(1, 300, 30, 0.25f));
    const RunResult run = runRender({"--plugin", FAKE_PLAIN_PLUGIN, "--quiet", "--screenshot",
                                     folder.path("e.png"), folder.path("in.wav"), folder.path("out.wav")});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.err.find("this plug-in cannot render its editor"), std::string::npos) << run.err;
    // The render itself is complete when the picture fails, so out.wav stays, and no empty e.png
    // is left behind.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
    EXPECT_EQ(readAudio(folder.path("out.wav")).frames(), 300u);
}

} // namespace
