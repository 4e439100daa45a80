/*
 * Checks how save, open and folder choices are answered: by an installed backend, by an external
 * dialog tool, or by a text prompt in the plugin window when no tool can be used. Fakes take the
 * place of each, recording what they were asked and giving a prepared answer. Tests of a choice
 * look at both the returned flag and the result string, which must stay untouched when nothing is
 * chosen. The argument lists and the search for a tool are also checked directly, without running
 * one.
 */
#include "platform/FileDialogs.h"
#include "platform/posix/DialogTool.h"
#include "FakeDialogTool.h"

#include <gtest/gtest.h>

using platform::FileType;
using platform::posix::DialogToolKind;
using testsupport::CCapturedStderr;
using testsupport::CFakeDialogTool;
using testsupport::CRecordingWindowDialogs;
using testsupport::CScopedEnv;

namespace
{
// The expectations below use only the first field, as the filter's label, and the third, as the
// extension.
const FileType kPresetType{"Vela Preset File", "WAVE", "vpt", "audio/vpt", "audio/vela-preset"};

// Logs each request as one line of text, so a whole sequence of calls can be compared at once, and
// answers all three kinds through give.
class CScriptedDialogs : public platform::IFileDialogBackend
{
  public:
    bool chooseSaveFile(const char* title, const char* folder, const FileType& type,
                        std::string& result) override
    {
        calls.push_back(std::string("save ") + title + " " + folder + " " + type.extension);
        return give(result);
    }
    bool chooseOpenFile(const char* title, const char* folder, const FileType& type,
                        std::string& result) override
    {
        calls.push_back(std::string("open ") + title + " " + folder + " " + type.extension);
        return give(result);
    }
    bool chooseFolder(const char* title, const char* folder, std::string& result) override
    {
        calls.push_back(std::string("folder ") + title + " " + folder);
        return give(result);
    }
    // An empty answer plays the part of a cancelled dialog: it returns false and leaves result
    // alone.
    bool give(std::string& result)
    {
        if (answer.empty())
        {
            return false;
        }
        result = answer;
        return true;
    }
    std::vector<std::string> calls;
    std::string answer;
};

TEST(FileDialogs, InstalledBackendAnswersForTheSystem)
{
    CScriptedDialogs dialogs;
    // The setter returns the backend it replaces; null here means that none was installed before.
    EXPECT_EQ(platform::setFileDialogBackend(&dialogs), nullptr);
    std::string result = "unchanged";
    EXPECT_FALSE(platform::chooseSaveFile("Save Preset...", "/presets", kPresetType, result));
    EXPECT_EQ(result, "unchanged");
    dialogs.answer = "/presets/Warm";
    EXPECT_TRUE(platform::chooseOpenFile("Open", nullptr, kPresetType, result));
    EXPECT_EQ(result, "/presets/Warm");
    EXPECT_TRUE(platform::chooseFolder("Choose new presets folder", "/presets", result));
    // The backend is a local object, so it has to be taken out before the test ends or the pointer
    // would outlive it.
    EXPECT_EQ(platform::setFileDialogBackend(nullptr), &dialogs);
    // The two spaces after "open Open" are the null folder, which reaches the backend as an empty
    // string.
    const std::vector<std::string> expected{"save Save Preset... /presets vpt", "open Open  vpt",
                                            "folder Choose new presets folder /presets"};
    EXPECT_EQ(dialogs.calls, expected);
}

TEST(FileDialogs, WithoutADialogToolEveryChoiceIsCancelled)
{
    // With both display variables unset the desktop tools are passed over, and no window dialogs
    // are installed here to ask instead.
    CScopedEnv display("DISPLAY", nullptr);
    CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    CCapturedStderr captured;
    std::string result = "unchanged";
    EXPECT_FALSE(platform::chooseSaveFile("Save Preset...", "/presets", kPresetType, result));
    EXPECT_FALSE(platform::chooseOpenFile("Open Preset...", "/presets", kPresetType, result));
    EXPECT_FALSE(platform::chooseFolder("Choose new presets folder", "/presets", result));
    EXPECT_EQ(result, "unchanged");
    // Refusing is not silent: stderr names the dialog by its title. Only the message of the last
    // of the three calls is looked for.
    EXPECT_NE(captured.text().find("Choose new presets folder: no file dialog can be shown"),
              std::string::npos);
}

TEST(FileDialogs, WithoutADialogToolThePluginWindowAsksForTheNameOrFolder)
{
    CScopedEnv display("DISPLAY", nullptr);
    CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Installs itself on construction and answers OK by default, handing back whatever typed
    // holds.
    CRecordingWindowDialogs window;
    const struct Case
    {
        const char* typed;
        bool chosen;
        std::string path;
    } cases[] = {
        {"Warm", true, "/presets/Warm"},             // a name goes into the folder
        {"Drums/Kick", true, "/presets/Drums/Kick"}, // so does a relative path
        {"/elsewhere/Loud.vpt", true, "/elsewhere/Loud.vpt"},
        {"", false, ""}, // nothing typed: nothing chosen
    };
    for (const Case& c : cases)
    {
        window.typed = c.typed;
        std::string result = "unchanged";
        EXPECT_EQ(platform::chooseSaveFile("Save Preset...", "/presets", kPresetType, result), c.chosen)
            << c.typed;
        EXPECT_EQ(result, c.chosen ? c.path : "unchanged");
    }
    // The brackets hold the text the prompt started with: a save starts empty, while the folder
    // prompt below starts with the current folder.
    EXPECT_EQ(window.asked.front(), "text Save Preset...: Name: []");

    // The folder starts as the current one; Cancel chooses nothing and says nothing on stderr.
    CCapturedStderr captured;
    window.typed = "/music/presets";
    std::string folder;
    EXPECT_TRUE(platform::chooseFolder("Choose new presets folder", "/presets", folder));
    EXPECT_EQ(folder, "/music/presets");
    EXPECT_EQ(window.asked.back(), "text Choose new presets folder: Folder: [/presets]");
    // The recorder copies typed only on OK, so folder must keep the path from the successful call
    // before.
    window.answer = platform::IWindowDialogs::kCancel;
    EXPECT_FALSE(platform::chooseFolder("Choose new presets folder", "/presets", folder));
    EXPECT_EQ(folder, "/music/presets");
    EXPECT_TRUE(captured.text().empty());
}

TEST(FileDialogs, ToolAnswerIsThePathOnItsFirstLine)
{
    CFakeDialogTool tool;
    const struct Case
    {
        std::string output;
        int exitCode;
        bool chosen;
        std::string path;
    } cases[] = {
        {"/home/me/My Presets/Loud $(x).vpt\n", 0, true, "/home/me/My Presets/Loud $(x).vpt"},
        {"/no/line/end", 0, true, "/no/line/end"},
        {"/cancelled/but/printed\n", 1, false, ""},
        {"", 0, false, ""},
        {"\n", 0, false, ""},
        {std::string(100 * 1024, 'x'), 0, false, ""},
    };
    for (const Case& c : cases)
    {
        // Rewrites both the answer and the exit code, so nothing carries over from the previous
        // case.
        tool.answer(c.output, c.exitCode);
        std::string result = "unchanged";
        EXPECT_EQ(platform::chooseSaveFile("Save Preset...", "/presets", kPresetType, result), c.chosen)
            << c.output.substr(0, 40);
        EXPECT_EQ(result, c.chosen ? c.path : "unchanged");
    }
}

TEST(FileDialogs, ArgumentVectorsOfBothTools)
{
    using platform::posix::folderArguments;
    using platform::posix::openFileArguments;
    using platform::posix::saveFileArguments;
    using Args = std::vector<std::string>;

    // The folder gets a closing slash so that it is taken as a folder and not as a file name to
    // suggest. Each argument is an element of its own, so the space in the path needs no quoting.
    EXPECT_EQ(saveFileArguments(DialogToolKind::zenity, "Save Preset...", "/p/My Presets", kPresetType),
              (Args{"zenity", "--file-selection", "--title=Save Preset...", "--save", "--confirm-overwrite",
                    "--filename=/p/My Presets/", "--file-filter=Vela Preset File | *.vpt"}));
    // An empty folder drops the --filename argument altogether.
    EXPECT_EQ(openFileArguments(DialogToolKind::zenity, "Open", "", kPresetType),
              (Args{"zenity", "--file-selection", "--title=Open", "--file-filter=Vela Preset File | *.vpt"}));
    // A folder that already ends in a slash does not get a second one.
    EXPECT_EQ(folderArguments(DialogToolKind::zenity, "Choose new presets folder", "/p/"),
              (Args{"zenity", "--file-selection", "--directory", "--title=Choose new presets folder",
                    "--filename=/p/"}));

    // The filter is the other way round from zenity's: pattern first, then label.
    EXPECT_EQ(
        saveFileArguments(DialogToolKind::kdialog, "Save Preset...", "/p", kPresetType),
        (Args{"kdialog", "--title", "Save Preset...", "--getsavefilename", "/p/", "*.vpt|Vela Preset File"}));
    // The starting folder is a positional argument here, so a null one becomes "." instead of
    // being left out. An empty file type drops the filter.
    EXPECT_EQ(openFileArguments(DialogToolKind::kdialog, "Open", nullptr, FileType{}),
              (Args{"kdialog", "--title", "Open", "--getopenfilename", "."}));
    EXPECT_EQ(folderArguments(DialogToolKind::kdialog, "Choose", "/p"),
              (Args{"kdialog", "--title", "Choose", "--getexistingdirectory", "/p/"}));
}

TEST(FileDialogs, ToolsAreFoundOnlyOnAbsolutePathEntries)
{
    CFakeDialogTool tool;
    const std::string folder = tool.home().string();
    const struct Case
    {
        std::string path;
        bool found;
    } cases[] = {{folder, true}, {"/nonexistent:" + folder, true}, {"::relative:.", false}, {"", false}};
    // The working folder belongs to the whole process, so it is kept to be put back at the end.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tool.home()); // "." and empty entries would find the script here
    for (const Case& c : cases)
    {
        // Overrides the PATH set by the fake tool for one round. The second case shows that the
        // search goes on past a folder that does not exist.
        CScopedEnv path("PATH", c.path.c_str());
        const auto found = platform::posix::findDialogTool();
        EXPECT_EQ(found.has_value(), c.found) << c.path;
        if (found)
        {
            EXPECT_EQ(found->path, tool.path().string());
        }
    }
    // EXPECT checks do not leave the test, so this runs even after a failed case; an ASSERT in the
    // loop could skip it and leave later tests in the tool's folder.
    std::filesystem::current_path(previous);
}
} // namespace
