/*
 * Checks the route a message or an OK/Cancel question takes until someone sees it. An installed
 * backend takes the texts first; otherwise they go to an external dialog tool, to the plug-in
 * window's dialogs on the current thread, or to stderr, where a question counts as Cancel. Each
 * test shapes the environment with scoped variables and a fake tool, so the objects must be made
 * before the call they influence. The last test covers the conversion of texts to UTF-8 for
 * display.
 */
#include "platform/Messages.h"
#include "platform/posix/DialogTool.h"
#include "FakeDialogTool.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <thread>
#include <unistd.h>

using testsupport::CCapturedStderr;
using testsupport::CFakeDialogTool;
using testsupport::CRecordingWindowDialogs;
using testsupport::CScopedEnv;
using testsupport::CTempFolder;

namespace
{
// Stands in for the system's dialogs: it keeps the texts in call order and answers each question
// with the value of "answer", which a test may change between calls.
class CRecordingMessages : public platform::IMessageBackend
{
  public:
    void showMessage(const char* caption, const char* text) override { shown.push_back({caption, text}); }
    bool askOkCancel(const char* caption, const char* text) override
    {
        asked.push_back({caption, text});
        return answer;
    }
    std::vector<std::pair<std::string, std::string>> shown, asked;
    bool answer = true;
};

TEST(Messages, InstalledBackendGetsTheTextsAndGivesTheAnswer)
{
    CRecordingMessages recorder;
    // The call hands back the backend it replaces, and nullptr stands for the system's own. The
    // same convention is used below to remove the recorder.
    EXPECT_EQ(platform::setMessageBackend(&recorder), nullptr) << "the system backend was active";
    platform::showMessage("Error loading preset", "There are no preset files at the current directory");
    // The recorder builds std::string from what it is given, which is undefined for a null
    // pointer, so the null texts must have become empty ones before they reach it.
    platform::showMessage(nullptr, nullptr);
    EXPECT_TRUE(platform::askOkCancel("Delete Preset?", "Sure?"));
    recorder.answer = false;
    EXPECT_FALSE(platform::askOkCancel("Warning", "newer version"));
    // The backend is held by address, so it has to be taken out before the recorder goes out of
    // scope.
    EXPECT_EQ(platform::setMessageBackend(nullptr), &recorder);

    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(recorder.shown[0].first, "Error loading preset");
    EXPECT_EQ(recorder.shown[1], std::make_pair(std::string(), std::string()));
    ASSERT_EQ(recorder.asked.size(), 2u);
    EXPECT_EQ(recorder.asked[1].second, "newer version");
}

TEST(Messages, WithoutADialogTheTextGoesToStderrAndTheAnswerIsCancel)
{
    CTempFolder emptyPath;
    struct Case
    {
        const char* what;
        const char* display;
        bool toolInstalled;
    } cases[] = {{"no display", nullptr, true}, {"no tool on PATH", ":0", false}};
    // Each case takes away one of the two things the tool needs: a display to draw on, or a
    // program to be found on PATH.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFakeDialogTool tool;
        CScopedEnv display("DISPLAY", c.display);
        // Optional because just one case hides the tool. It is declared after the tool, so its
        // change to PATH is undone before the tool is destroyed.
        std::optional<CScopedEnv> path;
        if (!c.toolInstalled)
        {
            path.emplace("PATH", emptyPath.path().c_str());
        }
        tool.answer("", 0); // would answer OK if it were run
        CCapturedStderr captured;
        platform::showMessage("Error loading preset file /p/a.vpt", "The file is damaged");
        EXPECT_FALSE(platform::askOkCancel("Overwrite Preset?", "Are you sure?"));
        // A Cancel alone would not prove the route, so the tool's own record must show that it was
        // not started.
        EXPECT_FALSE(tool.ran());
        const std::string text = captured.text();
        EXPECT_NE(text.find("Error loading preset file /p/a.vpt: The file is damaged\n"), std::string::npos);
        EXPECT_NE(text.find("Overwrite Preset?: Are you sure?\n"), std::string::npos);
        EXPECT_NE(text.find("Cancel"), std::string::npos);
    }
}

TEST(Messages, WithoutADialogToolThePluginWindowShowsThemOnItsOwnThread)
{
    // With both display variables unset the external tool is ruled out, which leaves the window or
    // stderr.
    CScopedEnv display("DISPLAY", nullptr);
    CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    CCapturedStderr captured;
    // The object is not passed to any call: making it on this thread is what offers it for the
    // messages that follow.
    CRecordingWindowDialogs window;
    platform::showMessage("Error saving preset file /p/a.vpt", "Unable to open preset file");
    EXPECT_TRUE(platform::askOkCancel("Delete Preset?", "Sure?"));
    window.answer = platform::IWindowDialogs::kCancel;
    EXPECT_FALSE(platform::askOkCancel("Delete Preset?", "Sure?"));
    EXPECT_EQ(window.asked,
              (std::vector<std::string>{"message Error saving preset file /p/a.vpt: Unable to open "
                                        "preset file",
                                        "question Delete Preset?: Sure?", "question Delete Preset?: Sure?"}));
    // Another thread (the audio thread, say) never reaches the window.
    std::thread([] { platform::showMessage("Elsewhere", "from another thread"); }).join();
    // Still the one message and two questions from above; the other thread added nothing.
    EXPECT_EQ(window.asked.size(), 3u);
    EXPECT_NE(captured.text().find("Elsewhere: from another thread"), std::string::npos);

    // The newest dialogs on the thread take the text; a window that cannot show it leaves it to stderr.
    {
        CRecordingWindowDialogs newer;
        newer.answer = platform::IWindowDialogs::kNotShown;
        EXPECT_FALSE(platform::askOkCancel("Overwrite Preset?", "Really?"));
        // The newer dialogs were asked and could not show the question. It then goes straight to
        // stderr as Cancel and is not offered to the older window, whose count stays at 3.
        EXPECT_EQ(newer.asked.size(), 1u);
    }
    EXPECT_EQ(window.asked.size(), 3u);
    EXPECT_NE(captured.text().find("Overwrite Preset?: Really?\n(no dialog could be shown: answered Cancel)"),
              std::string::npos);
    // What a window did show must not appear on stderr as well.
    EXPECT_EQ(captured.text().find("Delete Preset?"), std::string::npos);
}

TEST(Messages, ClosedOrBrokenStderrIsHarmless)
{
    CScopedEnv display("DISPLAY", nullptr);
    CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Keeps a second descriptor for the real stderr, because both halves of this test replace
    // number 2 and the test runner needs it afterwards.
    const int saved = dup(2);

    close(2);
    platform::showMessage("caption", "text");
    EXPECT_FALSE(platform::askOkCancel("caption", "text"));

    // A pipe nobody reads: writing raises SIGPIPE, which would end the host.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With number 2 closed, pipe() may have handed it out as the read end. Closing that end first
    // frees the number for dup2 and leaves the pipe without a reader, so a write fails with EPIPE.
    close(fds[0]);
    dup2(fds[1], 2);
    close(fds[1]);
    EXPECT_FALSE(platform::posix::writeToStderr("lost\n"));
    platform::showMessage("caption", "text");
    EXPECT_FALSE(platform::askOkCancel("caption", "text"));
    sigset_t pending;
    // A SIGPIPE that was merely blocked during the write would stay pending and strike once
    // unblocked, so it must have been consumed too.
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE left waiting for the thread";

    dup2(saved, 2);
    close(saved);
}

TEST(Messages, DialogToolGetsTheTextsAsArgumentsNeverAsCommands)
{
    CFakeDialogTool tool;
    CTempFolder victim;
    // If a shell ever saw this text, one of the touch commands would leave a file in the victim
    // folder. The quotes, backslash, tag, line break and tab must also arrive unchanged.
    const std::string hostile = "Preset $(touch " + (victim / "a") + ") `touch " + (victim / "b") +
                                "`; touch " + (victim / "c") + " & \"quoted\" \\ <b>bold</b>\n\tnext line";
    tool.answer("", 0);
    platform::showMessage("Error loading preset file", hostile.c_str());
    // The first argument is the program itself. Title and text are each joined to their option in
    // one argument, so nothing inside them can be split off, and --no-markup keeps <b> as plain
    // characters.
    const std::vector<std::string> expected{tool.path().string(), "--info", "--no-markup",
                                            "--title=Error loading preset file", "--text=" + hostile};
    EXPECT_EQ(tool.arguments(), expected);
    EXPECT_TRUE(std::filesystem::is_empty(victim.path()));

    // The tool's exit code is the answer; a tool that fails to show anything counts as Cancel.
    const std::pair<int, bool> answers[] = {{0, true}, {1, false}, {5, false}};
    for (const auto& [code, ok] : answers)
    {
        tool.answer("", code);
        CCapturedStderr captured;
        EXPECT_EQ(platform::askOkCancel("Delete Preset?", "Sure?"), ok) << code;
        // Codes 0 and 1 are answers given by the user, so nothing is printed. With 5 no answer
        // came from a dialog, and the question must not be lost.
        EXPECT_EQ(captured.text().empty(), code != 5) << "a failed dialog leaves the text on stderr";
    }
    EXPECT_EQ(tool.arguments()[1], "--question");
}

TEST(Messages, KdialogIsUsedWhenZenityIsMissing)
{
    CFakeDialogTool tool("kdialog");
    tool.answer("", 0);
    // The lone byte BB is not valid UTF-8, so it is taken as a single-byte character and reaches
    // the tool as C2 BB.
    EXPECT_TRUE(platform::askOkCancel("Warning", "The preset \xBB newer")); // Latin-1 text
    const std::vector<std::string> expected{tool.path().string(),
                                            "--title",
                                            "Warning",
                                            "--yes-label",
                                            "OK",
                                            "--no-label",
                                            "Cancel",
                                            "--yesno",
                                            "The preset \xC2\xBB newer"};
    EXPECT_EQ(tool.arguments(), expected);
}

TEST(Messages, DisplayTextIsUtf8)
{
    using platform::posix::toDisplayText;
    EXPECT_EQ(toDisplayText("plain"), "plain");
    // Valid UTF-8 must be recognised first: converting it byte by byte would turn the C3 A9 of one
    // letter into two characters.
    EXPECT_EQ(toDisplayText("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xC3\xA9 \xE2\x82\xAC") << "UTF-8 stays";
    EXPECT_EQ(toDisplayText("A \xBB B"), "A \xC2\xBB B");
    // Byte 80 is the euro sign, U+20AC, or E2 82 AC in UTF-8; 96 is a dash, U+2013, or E2 80 93.
    // In Latin-1 both would be control characters, while FF is the same in either table.
    EXPECT_EQ(toDisplayText("\x80\x96\xFF"), "\xE2\x82\xAC\xE2\x80\x93\xC3\xBF") << "Windows-1252";
    EXPECT_EQ(toDisplayText("\xC3"), "\xC3\x83") << "a cut sequence is not UTF-8";
    EXPECT_EQ(toDisplayText(nullptr), "");
}
} // namespace
