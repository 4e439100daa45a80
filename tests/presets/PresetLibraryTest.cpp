// The preset bar's library operations: stepping, loading, saving, deleting, choosing a folder, the name
// display and the compare marks, with the plug-in, dialogs and message boxes replaced by stand-ins.
#include "CommonPluginCode/CMerlowSettings.h"
#include "CommonPluginCode/CPresetLibrary.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// The tests drive the library directly, without an editor. The link records what the plug-in would
// be asked to do and can be told to fail.
class PresetLibrary : public ::testing::Test
{
  protected:
    // Root, as listed: Drums/{Kick, Snare}, Keys/Soft/Pad, Loud, Warm.
    void SetUp() override
    {
        // Created out of name order, so a sorted listing is the library's own doing.
        tree.file("Warm.vpt");
        tree.file("Loud.vpt");
        tree.file("Drums/Kick.vpt");
        tree.file("Drums/Snare.vpt");
        tree.file("Keys/Soft/Pad.vpt");
    }

    // Replaces the library of an earlier call, so a reference from that call must not be used
    // afterwards. The folder is listed here: files meant to be in the tree have to exist before
    // the call.
    CPresetLibrary& open(const std::string& folder)
    {
        library = std::make_unique<CPresetLibrary>(link, settings, folder.c_str());
        return *library;
    }
    CPresetLibrary& open() { return open(tree.root()); }

    // An empty string stands for no selection, which lets tests compare paths without a separate
    // check.
    std::string selectedPath() const
    {
        std::string path;
        return library->buildPresetPath(path) ? path : std::string();
    }

    // The library comes last and is therefore destroyed first, before the link and the settings it
    // works with.
    CTempTree tree;
    CMessageRecorder messages;
    CDialogStandIn dialogs;
    CRecordingLink link;
    CMerlowSettings settings;
    std::unique_ptr<CPresetLibrary> library;
};
} // namespace

TEST_F(PresetLibrary, SteppingVisitsEveryFileInNameOrderAndWrapsBothWays)
{
    CPresetLibrary& lib = open();
    const std::vector<std::string> order{tree.path("Drums/Kick.vpt"), tree.path("Drums/Snare.vpt"),
                                         tree.path("Keys/Soft/Pad.vpt"), tree.path("Loud.vpt"),
                                         tree.path("Warm.vpt")};
    EXPECT_EQ(filesInOrder(*lib.getTree(), tree.root()), order);

    // Runs one step more than there are files: five steps visit Kick, Snare, Pad, Loud and Warm,
    // and the sixth shows the wrap back to Kick.
    for (size_t i = 0; i <= order.size(); ++i)
        lib.selectNextPreset();
    std::vector<std::string> expected = order;
    expected.push_back(order.front()); // past the last file of the last folder: the root's first
    EXPECT_EQ(link.loaded, expected);

    link.loaded.clear();
    // Without this the backward run would start from Kick, where the forward run stopped, and not
    // from the end of the list.
    lib.clearSelection();
    for (size_t i = 0; i <= order.size(); ++i)
        lib.selectPreviousPreset();
    expected.assign(order.rbegin(), order.rend()); // from no selection: the root's last entry, descended
    expected.push_back(order.back());
    EXPECT_EQ(link.loaded, expected);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PresetLibrary, AFailedStepIsReportedOnceAndTheNextStepGoesPastIt)
{
    // An unloadable file between two good ones: A, B, C.
    tree.file("A.vpt");
    tree.file("B.vpt");
    tree.file("C.vpt");
    // Only this path fails; the other files go on loading, so a step beyond B can succeed.
    link.failingPaths = {tree.path("B.vpt")};
    CPresetLibrary& lib = open();
    // Finding only selects; it takes the load that follows to make A the program.
    ASSERT_TRUE(lib.findPreset("A"));
    lib.loadSelectedPreset();
    ASSERT_STREQ(lib.getShownText(), "A");

    lib.selectNextPreset();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Error loading preset file " + tree.path("B.vpt"));
    // After a failed step the selection and the program differ on purpose. The selection stays on
    // B, so the next step starts from there and is not caught between A and B for ever.
    EXPECT_EQ(selectedPath(), tree.path("B.vpt"));
    EXPECT_STREQ(lib.getShownText(), "A") << "the program is still A";
    EXPECT_FALSE(lib.isFilePresetLoaded()) << "no Delete offered for a file that did not load";

    lib.selectNextPreset();
    EXPECT_EQ(link.loaded.back(), tree.path("C.vpt"));
    EXPECT_STREQ(lib.getShownText(), "C");
    EXPECT_TRUE(lib.isFilePresetLoaded());
    // From C the first step back meets B again and fails again; the second reaches A. That makes
    // the second message.
    lib.selectPreviousPreset();
    lib.selectPreviousPreset();
    EXPECT_EQ(link.loaded.back(), tree.path("A.vpt"));
    EXPECT_EQ(messages.messages.size(), 2u) << "once for each time the file was met";
}

TEST_F(PresetLibrary, AFileIsOpenedUnderItsOwnNameNotTheOneItIsListedAs)
{
    tree.file("Loud.vpt.bak");
    CPresetLibrary& lib = open();
    // The root lists Drums, Keys, Loud, Loud, Warm, so index 2 is Loud.vpt and the step after it
    // goes to index 3, the .bak file.
    ASSERT_TRUE(lib.selectPath({2})); // the first Loud: the names sort alike, then by the file's own name
    lib.loadSelectedPreset();
    lib.selectNextPreset();
    // A path rebuilt from the listed name and the extension would give Loud.vpt both times.
    EXPECT_EQ(link.loaded, (std::vector<std::string>{tree.path("Loud.vpt"), tree.path("Loud.vpt.bak")}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PresetLibrary, ALoadShowsTheNameClearsTheMarkAndAFailedMenuChoiceRestoresTheSelection)
{
    CPresetLibrary& lib = open();
    lib.setShowPath(true);
    ASSERT_TRUE(lib.findPreset("Kick"));
    lib.markModified();
    EXPECT_TRUE(lib.isModified());
    lib.loadSelectedPreset();
    EXPECT_FALSE(lib.isModified());
    EXPECT_STREQ(lib.getShownText(), "Drums \xBB Kick");
    EXPECT_TRUE(lib.isFilePresetLoaded());

    // A choice from the menu that fails to load goes back to where the selection was.
    const std::string before = selectedPath();
    link.failLoads = true;
    // Has to come before the selection moves: it keeps the place to which a failed load returns.
    lib.rememberSelection();
    // Index 3 in the root is Warm, after Drums, Keys and Loud.
    ASSERT_TRUE(lib.selectPath({3}));
    lib.loadSelectedPreset();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Error loading preset file " + tree.path("Warm.vpt"));
    EXPECT_EQ(messages.messages[0].text, "Unable to read preset file");
    EXPECT_EQ(selectedPath(), before);
    // The shown name and the loaded state come back along with the selection, so the display goes
    // on describing the program that is still there.
    EXPECT_STREQ(lib.getShownText(), "Drums \xBB Kick");
    EXPECT_TRUE(lib.isFilePresetLoaded());
}

TEST_F(PresetLibrary, LoadingWithNothingSelectedSaysThereAreNoPresets)
{
    CPresetLibrary& lib = open();
    // The tree has files but nothing was selected, so the link is never asked and the message
    // comes from the library itself.
    lib.loadSelectedPreset();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Error loading preset");
    EXPECT_EQ(messages.messages[0].text, "There are no preset files at the current directory");
    EXPECT_TRUE(link.loaded.empty());
}

TEST_F(PresetLibrary, AFolderThatCannotBeEnteredIsAnEmptyLibraryNotTheCurrentDirectory)
{
    // The host's current directory holds presets; none of them may turn up.
    CTempTree cwd;
    cwd.file("Stray.vpt");
    const fs::path previous = fs::current_path();
    // The current directory belongs to the whole process. It is changed only around the opening
    // and put back before the checks and before cwd is destroyed.
    fs::current_path(cwd.root());
    CPresetLibrary& lib = open(tree.path("does/not/exist"));
    fs::current_path(previous);

    EXPECT_EQ(lib.getTree(), nullptr);
    EXPECT_EQ(lib.presetDisplayText(true, true), "No Presets");
    // With no tree, stepping does nothing and is silent; it reports no error as a direct load
    // without a selection does.
    lib.selectNextPreset();
    lib.selectPreviousPreset();
    EXPECT_TRUE(link.loaded.empty());
    EXPECT_TRUE(messages.messages.empty());

    // An empty folder name must not be taken for the current directory either. This call also ends
    // the library behind lib.
    EXPECT_EQ(open("").getTree(), nullptr);
}

TEST_F(PresetLibrary, NameLookupMatchesTheFirst23CharactersDepthFirst)
{
    tree.file("A/Same.vpt");
    tree.file("B/Same.vpt");
    tree.file("ABCDEFGHIJKLMNOPQRSTUVWXYZ.vpt");
    CPresetLibrary& lib = open();

    const std::vector<std::string> order = filesInOrder(*lib.getTree(), tree.root());
    // The leading separator makes the comparison cover a whole file name, so a name that merely
    // ends in "Same" cannot match.
    const std::string sameFile = join("", "Same.vpt"); // the separator, then the name
    // The expected file is taken from the listing itself, so the test requires the first match in
    // that order without fixing which folder it is in.
    const auto firstSame =
        std::find_if(order.begin(), order.end(), [&](const std::string& p) { return p.ends_with(sameFile); });
    ASSERT_TRUE(lib.findPreset("Same"));
    EXPECT_EQ(selectedPath(), *firstSame);

    // A program name holds 23 characters.
    ASSERT_TRUE(lib.findPreset("ABCDEFGHIJKLMNOPQRSTUVW"));
    EXPECT_EQ(selectedPath(), tree.path("ABCDEFGHIJKLMNOPQRSTUVWXYZ.vpt"));
    // Differs from the file's name only in the 23rd character, X for W, so the comparison must
    // reach that far.
    EXPECT_FALSE(lib.findPreset("ABCDEFGHIJKLMNOPQRSTUVX"));
    // A lookup that fails also clears the selection; here the file found just before is no longer
    // selected.
    EXPECT_FALSE(lib.hasSelection());
}

// Names repeat across folders: the file loaded is the one a change marks, an overwrite writes and a save
// selects, never the first file of its name in the tree.
TEST_F(PresetLibrary, AFileOfTheSameNameInAnotherFolderIsNeverTakenForTheLoadedOne)
{
    tree.file("Drums/Pad.vpt"); // listed before Keys/Soft/Pad
    const std::string pad = tree.path("Keys/Soft/Pad.vpt");
    CPresetLibrary& lib = open();
    // Steps until the deeper Pad is selected, because a lookup by name would stop at Drums/Pad. It
    // takes four steps, past Kick, Drums/Pad and Snare; the limit of 10 only prevents an endless
    // loop.
    for (int step = 0; step < 10 && selectedPath() != pad; ++step)
        lib.selectNextPreset();
    ASSERT_EQ(selectedPath(), pad);

    lib.markModified();
    EXPECT_EQ(selectedPath(), pad);
    // The selection decides which file is written. A lookup by the shown name "Pad" would write to
    // Drums/Pad.
    lib.saveMenuChoice(CPresetLibrary::kSaveOverwriteNow);
    EXPECT_EQ(link.saved, std::vector<std::string>{pad});
    EXPECT_EQ(selectedPath(), pad) << "the file saved, so that Delete means it";

    // Saved under its own path from the dialog, with nothing loaded before.
    CPresetLibrary& fresh = open();
    dialogs.answers = {pad};
    fresh.saveMenuChoice(CPresetLibrary::kSaveAsNew);
    EXPECT_EQ(selectedPath(), pad);
    // The selected file already has this name, so it stays selected and no search from the top is
    // made.
    fresh.showPresetName("Pad");
    EXPECT_EQ(selectedPath(), pad);
}

TEST_F(PresetLibrary, DisplayTexts)
{
    CPresetLibrary& lib = open();
    // Parentheses mark a name for which the library has no file.
    lib.showPresetName("Nowhere");
    EXPECT_STREQ(lib.getShownText(), "(Nowhere)");
    // A name is an argument, never a format.
    lib.showPresetName("%s%n%s");
    EXPECT_STREQ(lib.getShownText(), "(%s%n%s)");

    lib.showPresetName("Pad");
    EXPECT_STREQ(lib.getShownText(), "Pad");
    // Takes effect on the text already shown, without another lookup.
    lib.setShowPath(true);
    EXPECT_STREQ(lib.getShownText(), "Keys \xBB Soft \xBB Pad");
    lib.markModified();
    EXPECT_STREQ(lib.getShownText(), "Keys \xBB Soft \xBB Pad*");
    // A shown text with its path and mark looks the same file up again.
    lib.showPresetName("Keys \xBB Soft \xBB Pad*");
    EXPECT_STREQ(lib.getShownText(), "Keys \xBB Soft \xBB Pad*");
    // Asks for the bare name without the path and the mark, even though both are switched on in
    // the display.
    EXPECT_EQ(lib.presetDisplayText(false, false), "Pad");

    // A change with nothing selected.
    lib.clearSelection();
    // Clears the mark left from above, so the next call is a fresh change with nothing selected.
    lib.clearModifiedMark();
    lib.markModified();
    // With no file to name, the text carries no asterisk although the state is modified.
    EXPECT_STREQ(lib.getShownText(), "(Default)");
}

TEST_F(PresetLibrary, OverwriteWithoutAMatchingFileOpensTheSaveDialog)
{
    CPresetLibrary& lib = open();
    // No file has this name, so there is no selection and hence no path to overwrite.
    lib.showPresetName("Not A File");
    // An empty answer is how the dialog reports a cancel; nothing is then saved.
    dialogs.answers = {""}; // cancelled
    lib.saveMenuChoice(CPresetLibrary::kSaveOverwriteNow);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "save");
    EXPECT_EQ(dialogs.calls[0].title, "Save Preset...");
    EXPECT_EQ(dialogs.calls[0].initialFolder, tree.root());
    EXPECT_EQ(dialogs.calls[0].type.name, "Vela Preset File");
    EXPECT_EQ(dialogs.calls[0].type.extension, "vpt");
    EXPECT_EQ(dialogs.calls[0].type.mimeType, "audio/vpt");
    EXPECT_EQ(dialogs.calls[0].type.mimeType2, "audio/vela-preset");
    EXPECT_TRUE(link.saved.empty());
}

TEST_F(PresetLibrary, OverwritingAsksFirstWithThePathAndSavesOnlyOnOk)
{
    CPresetLibrary& lib = open();
    lib.showPresetName("Kick");
    lib.markModified();
    const std::string kick = tree.path("Drums/Kick.vpt");

    // A refusal leaves the selection and the mark alone, so the same choice can be made again
    // below.
    messages.answers = {false};
    lib.saveMenuChoice(CPresetLibrary::kSaveOverwriteAsk);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Overwrite Preset?");
    EXPECT_EQ(messages.messages[0].text,
              "Are you sure you want to overwrite " + kick + "?\n\tThis action cannot be undone.");
    EXPECT_TRUE(link.saved.empty());

    messages.answers = {true};
    lib.saveMenuChoice(CPresetLibrary::kSaveOverwriteAsk);
    EXPECT_EQ(link.saved, std::vector<std::string>{kick});
    // A successful save clears the mark, and the asterisk goes with it.
    EXPECT_FALSE(lib.isModified());
    EXPECT_STREQ(lib.getShownText(), "Kick");

    // This choice writes without asking and the cancel does nothing, so there is one more save
    // while the messages stay at the two from before.
    lib.saveMenuChoice(CPresetLibrary::kSaveOverwriteNow);
    lib.saveMenuChoice(CPresetLibrary::kSaveCancel);
    EXPECT_EQ(link.saved, (std::vector<std::string>{kick, kick}));
    EXPECT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(PresetLibrary, SaveAsNewAppendsTheExtensionAfterCuttingTo255)
{
    CPresetLibrary& lib = open();
    const std::string plain = tree.path("Master");
    const std::string withExtension = tree.path("Drums/Tom.vpt");
    // Made exactly 300 characters long whatever the length of the root: the root, one separator,
    // and 300 - root - 1 times x.
    const std::string tooLong = join(tree.root(), std::string(300 - tree.root().size() - 1, 'x'));
    // Used up in order, one answer for each of the three saves.
    dialogs.answers = {plain, withExtension, tooLong};
    lib.saveMenuChoice(CPresetLibrary::kSaveAsNew);
    lib.saveMenuChoice(CPresetLibrary::kSaveAsNew);
    link.failSaves = true;
    lib.saveMenuChoice(CPresetLibrary::kSaveAsNew);

    // Cutting comes first, so the extension survives: 300 characters become 255, and ".vpt" makes
    // 259. A name that already has the extension does not get a second one. The link also records
    // the save that fails.
    EXPECT_EQ(link.saved,
              (std::vector<std::string>{plain + ".vpt", withExtension, tooLong.substr(0, 255) + ".vpt"}));
    // The second save is the one shown; the failed third changed nothing but says why.
    EXPECT_STREQ(lib.getShownText(), "Tom");
    EXPECT_EQ(selectedPath(), withExtension);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The caption is itself limited to 255 characters. Its opening words take 25 of them, which
    // leaves 230 for the path.
    EXPECT_EQ(messages.messages[0].caption,
              "Error saving preset file " + link.saved.back().substr(0, 255 - 25));
    EXPECT_EQ(messages.messages[0].text, "Unable to write to preset file");
    // The five files of the fixture with Master and Tom: the library lists the folder again after
    // a save, and the failed one adds nothing.
    EXPECT_EQ(filesInOrder(*lib.getTree(), tree.root()).size(), 7u);
}

TEST_F(PresetLibrary, DeletingAsksFirstAndDeletesNothingWithoutOk)
{
    CPresetLibrary& lib = open();
    // Nothing selected: nothing to ask about.
    lib.deleteSelectedPreset();
    EXPECT_TRUE(messages.messages.empty());

    ASSERT_TRUE(lib.findPreset("Snare"));
    lib.loadSelectedPreset();
    // Refused first: neither the link nor the disk may see a deletion.
    messages.answers = {false};
    lib.deleteSelectedPreset();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Delete Preset?");
    EXPECT_EQ(messages.messages[0].text,
              "Are you sure you want to delete the current preset?\n\tThis action cannot be undone.");
    EXPECT_TRUE(link.deleted.empty());
    EXPECT_TRUE(fs::exists(tree.path("Drums/Snare.vpt")));

    messages.answers = {true};
    lib.deleteSelectedPreset();
    EXPECT_EQ(link.deleted, std::vector<std::string>{tree.path("Drums/Snare.vpt")});
    EXPECT_FALSE(fs::exists(tree.path("Drums/Snare.vpt")));
    // After a deletion the program has no file behind it, and this fixed text takes the place of
    // the name.
    EXPECT_STREQ(lib.getShownText(), "untitled");
    EXPECT_FALSE(lib.hasSelection());
    EXPECT_FALSE(lib.isFilePresetLoaded());
    // Four of the five files are left, so the tree was read again after the deletion.
    EXPECT_EQ(filesInOrder(*lib.getTree(), tree.root()).size(), 4u);
}

TEST_F(PresetLibrary, ChoosingAFolderRescansAndKeepsItInTheSettings)
{
    CTempTree other;
    other.file("Other.vpt");
    CPresetLibrary& lib = open();
    ASSERT_TRUE(lib.findPreset("Warm"));

    // A cancelled dialog keeps the folder and the selection. The stored path is still empty
    // because opening a library does not write its folder to the settings.
    dialogs.answers = {""};
    lib.chooseFolder();
    EXPECT_TRUE(lib.hasSelection());
    EXPECT_STREQ(settings.presetPath, "");

    // Joining with an empty name adds a trailing separator, which the library takes off before it
    // keeps the folder.
    dialogs.answers = {join(other.root(), "")};
    lib.chooseFolder();
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].title, "Choose new presets folder");
    EXPECT_EQ(dialogs.calls[1].initialFolder, tree.root());
    // The selection pointed into the old tree, so it cannot be carried over to the new one.
    EXPECT_FALSE(lib.hasSelection());
    EXPECT_EQ(lib.getFolder(), other.root());
    EXPECT_STREQ(settings.presetPath, other.root().c_str());
    ASSERT_NE(lib.getTree(), nullptr);
    EXPECT_EQ(filesInOrder(*lib.getTree(), other.root()), std::vector<std::string>{other.path("Other.vpt")});
}

TEST_F(PresetLibrary, CompareMarksFollowTheActiveSlot)
{
    CPresetLibrary& lib = open();
    lib.markModified();
    EXPECT_TRUE(lib.isModified());
    // Slot A was marked and B never was, so the mark seen changes with the slot.
    lib.swapCompareSlots();
    EXPECT_EQ(lib.getActiveSlot(), 1);
    EXPECT_FALSE(lib.isModified());
    lib.copyToOtherSlot(); // slot A takes B's unmodified mark
    lib.swapCompareSlots();
    EXPECT_EQ(lib.getActiveSlot(), 0);
    EXPECT_FALSE(lib.isModified());
    // Each swap and copy reaches the link as well, which keeps the plug-in's slots in step with
    // the marks.
    EXPECT_EQ(link.swaps, 2);
    EXPECT_EQ(link.copies, 1);

    bool marks[2];
    int slot = -1;
    const bool stored[2] = {true, false};
    // Marks and slot are set together, as when a stored state comes back, and have to be returned
    // as given.
    lib.setCompareMarks(stored, 1);
    lib.getCompareMarks(marks, slot);
    EXPECT_EQ(slot, 1);
    EXPECT_TRUE(marks[0]);
    EXPECT_FALSE(marks[1]);
}

#if defined(_WIN32)
// A folder typed with forward slashes, as a user may paste it from elsewhere, is kept, shown and used the
// Windows way.
TEST_F(PresetLibrary, AFolderWithForwardSlashesIsKeptAndUsedWithBackslashes)
{
    // Turns the backslashes round and adds a separator at the end, so one string tests both the
    // conversion and the trimming.
    const auto forward = [](std::string path)
    {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path + "/";
    };
    CPresetLibrary& lib = open(forward(tree.root()));
    EXPECT_EQ(lib.getFolder(), tree.root());
    ASSERT_TRUE(lib.findPreset("Kick"));
    EXPECT_EQ(selectedPath(), tree.path("Drums/Kick.vpt"));

    CTempTree other;
    // Placed in a subfolder so that the path loaded below has a separator added by the library as
    // well as those of the chosen folder.
    other.file("Sub/Other.vpt");
    dialogs.answers = {forward(other.root())};
    lib.chooseFolder();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].initialFolder, tree.root());
    EXPECT_EQ(lib.getFolder(), other.root());
    EXPECT_STREQ(settings.presetPath, other.root().c_str());
    lib.selectNextPreset();
    EXPECT_EQ(link.loaded, std::vector<std::string>{other.path("Sub/Other.vpt")});
}

// A drive's root as the presets folder keeps its separator: "M:" alone would name the drive's current
// folder. Files below a root are found with one separator each.
namespace
{
// Gives the first letter from M on that has no root directory, as "M:" without a separator, or an
// empty string if all up to Z are taken. Callers assert that it is not empty.
std::string unusedDrive()
{
    for (char letter = 'M'; letter <= 'Z'; ++letter)
        if (GetDriveTypeA((std::string(1, letter) + ":\\").c_str()) == DRIVE_NO_ROOT_DIR)
            return std::string(1, letter) + ":";
    return {};
}
} // namespace

TEST_F(PresetLibrary, ADriveRootKeepsItsSeparator)
{
    const std::string drive = unusedDrive();
    ASSERT_FALSE(drive.empty());
    // Two separators after the colon shrink to one, but the last is kept. The drive does not
    // exist, so the form of the folder does not depend on its being readable.
    EXPECT_EQ(open(drive + "\\\\").getFolder(), drive + "\\");
    EXPECT_EQ(open(drive + "/").getFolder(), drive + "\\");
}

TEST_F(PresetLibrary, PathsBelowADriveRootHaveOneSeparator)
{
    // The test folder as a drive of its own (Wine accepts the definition but gives no such drive).
    const std::string drive = unusedDrive();
    ASSERT_FALSE(drive.empty());
    // Success here means only that the definition was accepted; whether the drive can be used is
    // checked separately through its root.
    const bool defined = DefineDosDeviceA(0, drive.c_str(), tree.root().c_str()) != 0;
    const bool usable = defined && GetFileAttributesA((drive + "\\").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (usable)
    {
        CPresetLibrary& lib = open(drive + "\\");
        ASSERT_TRUE(lib.findPreset("Kick"));
        // The root already ends in a separator, so joining must not add another: "M:\" and "Drums"
        // give "M:\Drums".
        EXPECT_EQ(selectedPath(), drive + "\\Drums\\Kick.vpt");
    }
    // The definition would outlast the test process, so it is removed even when the drive proved
    // unusable, and before the skip, which leaves the function.
    if (defined)
        DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
    if (!usable)
        GTEST_SKIP() << "no drive letter can be given to the test folder";
}
#endif
