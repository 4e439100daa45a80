// The preset bar and the options menu in the limiter's editor, opened headless on the real plug-in: the
// Load menu, stepping, A/B compare, closing and reopening, the options entries and the about box.
#include "CommonPluginCode/CMerlowAudioEffectX.h"
#include "CommonPluginCode/COptionsMenu.h"
#include "CommonPluginCode/CPresetBar.h"
#include "CommonPluginCode/CPresetBarButtons.h"
#include "CommonPluginCode/CPresetBarLink.h"
#include "CommonPluginCode/CPresetFolder.h"
#include "controls/CAboutSplash.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/headless/CHeadlessWindow.h"
#include "gui/CParamDisplay.h"
#include "PresetPluginSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace
{
// Points are in editor coordinates and have to fall inside their controls: y 12 lies within the
// bar's row, which the layout test puts at 5 to 19. A change to the bar's geometry means changing
// these too.
const CPoint kCompare(20, 12), kLoad(60, 12), kNext(100, 12), kBrowse(430, 12);
// Both points lie on the one options menu: the left part opens it, the right part only shows
// status.
const CPoint kOptions(50, 39), kOptionsStatus(150, 39);
constexpr int kRelease = 2; // the parameter the tests move

// Each test gets a plug-in of its own with its editor still closed, so a test can put files in the
// presets folder before openEditor() makes the bar read it.
class PresetBarInEditor : public ::testing::Test
{
  protected:
    // The factory presets beside the build would otherwise fill every first-use library.
    PresetBarInEditor() { CPresetFolder::setFactoryFolderForTests(""); }
    ~PresetBarInEditor() override { CPresetFolder::setFactoryFolderForTests(nullptr); }

    void TearDown() override
    {
        // As a host does before it ends the plug-in.
        if (limiter && editor().getFrame() != nullptr)
            editor().close();
        limiter.reset();
    }

    // Writes a preset through the plug-in's own record writer, with the Release parameter at value.
    void writePreset(const std::string& relative, float value)
    {
        // Creating the parent folders also creates the presets folder, so a test that calls this
        // before openEditor() does not see the first-use state.
        const fs::path path = fs::path(users.presetsFolder()) / relative;
        fs::create_directories(path.parent_path());
        auto& plugin = *limiter->plugin;
        // The old value is put back after saving, so a later load shows as a change: with 0.8 in
        // the file and 0.0 in the plug-in, reading 0.8 proves that the file was loaded.
        const float before = plugin.getParameter(kRelease);
        plugin.setParameter(kRelease, value);
        char error[CMerlowAudioEffectX::kErrorTextSize] = {};
        // A failed assertion leaves only this helper, not the test that called it, and then the
        // parameter stays at value.
        ASSERT_TRUE(plugin.savePresetFile(path.string().c_str(), error)) << error;
        plugin.setParameter(kRelease, before);
    }

    void openEditor()
    {
        // With no parent window the editor opens headless. The script belongs to that window, so
        // it can be reached and made the clock only after open() has succeeded; waits in a script
        // then count in script time.
        ASSERT_TRUE(editor().open(nullptr));
        script().useAsClock(true);
    }
    CMerlowEditor& editor() { return limiter->editor(); }
    CMerlowAudioEffectX& plugin() { return *limiter->plugin; }
    CPresetBar& bar() { return *editor().getPresetBar(); }
    CFrame& frame() { return *editor().getFrame(); }
    // The cast is unchecked: it holds because these tests run on the headless window. It needs an
    // open editor, as frame() dereferences a null pointer once the editor is closed.
    CHeadlessWindow& window() { return *static_cast<CHeadlessWindow*>(frame().getPlatformWindow()); }
    CInputScript& script() { return window().getScript(); }
    void run()
    {
        // Idling is what plays the script. The guard ends a script that never empties after 1000
        // rounds, so the test goes on to fail in its expectations rather than hang.
        for (int guard = 0; guard < 1000 && !script().empty(); ++guard)
            editor().idle();
        // One more idle after the last event, for work that event has left pending.
        editor().idle();
    }
    // 100 is short enough for the A/B button to count as a click and swap, where the 450 of
    // holdAndChoose() opens its menu. The limit between the two lies in the button.
    void shortClick(const CPoint& where)
    {
        script().moveTo(where).press().wait(100).release();
        run();
    }
    // The choice is queued before the release because the menu opens while the button is still
    // held and takes its answer from the script.
    void holdAndChoose(const CPoint& where, long entry)
    {
        script().moveTo(where).press().wait(450).chooseMenuEntry({entry}).release();
        run();
    }
    // Gives the position in the root list, or -1 for an unknown name or an empty library, whose
    // tree is null. Callers add 2 for the entries that come before the presets in the Load menu:
    // with Drums and Warm in the folder, Warm is at 1 and so is entry 3.
    int rootIndex(const char* name)
    {
        const CPresetList* tree = bar().getTree();
        for (int i = 0; tree != nullptr && i < tree->getEntryCount(); ++i)
            if (std::string(tree->getEntryName(i)) == name)
                return i;
        return -1;
    }
    std::string programName()
    {
        char name[64] = {};
        plugin().getProgramName(name);
        return name;
    }

    CPrivateUserFolders users;
    CMessageRecorder messages;
    CDialogStandIn dialogs;
    std::unique_ptr<CTestLimiter> limiter = std::make_unique<CTestLimiter>();
};
} // namespace

TEST_F(PresetBarInEditor, FirstUseCreatesTheFolderAndAnEmptyLibraryOffersNothing)
{
    // Constructing the plug-in does not touch the disk here; it is opening the editor that creates
    // the folder.
    ASSERT_FALSE(fs::exists(users.presetsFolder()));
    openEditor();
    EXPECT_TRUE(fs::is_directory(users.presetsFolder()));
    // An empty library has no tree at all, not an empty one, so users of getTree() have to test
    // for null.
    EXPECT_EQ(bar().getTree(), nullptr);
    // The parentheses mean that no file in the library goes by the program's name.
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "(Default 1)");

    // Counted before the clicks, so that the comparison holds whatever the window has opened so
    // far.
    const int popups = window().getPopupCount();
    script().click(kLoad);
    script().click(kNext);
    run();
    EXPECT_EQ(window().getPopupCount(), popups);
    EXPECT_TRUE(messages.messages.empty());

    editor().close();
    EXPECT_EQ(programName(), "Default 1"); // an empty library does not rename the program
}

TEST_F(PresetBarInEditor, LoadMenuLoadsFilesAndSubmenusAndShowsDeleteUntilTheFolderChanges)
{
    writePreset("Warm.vpt", 0.8f);
    writePreset("Drums/Kick.vpt", 0.3f);
    openEditor();
    // The bar holds the Delete button even while it is not shown; being a child of the frame is
    // what makes it visible.
    CControl* deleteButton = bar().getControl(CPresetBar::kDeleteTag);
    EXPECT_FALSE(frame().isChild(deleteButton));

    script().moveTo(kLoad).press().chooseMenuEntry({2 + rootIndex("Warm")}).release();
    run();
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.8f);
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "Warm");
    EXPECT_TRUE(frame().isChild(deleteButton));

    // The header chooses nothing; a submenu entry loads its file with the folder shown.
    script().moveTo(kLoad).press().chooseMenuEntry({0}).release();
    run();
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "Warm");
    // A nested choice lists one index for each menu level. The submenu has no leading entries to
    // skip, so Kick is 0 there, while Drums at 0 in the root is entry 2.
    script().moveTo(kLoad).press().chooseMenuEntry({2 + rootIndex("Drums"), 0}).release();
    run();
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.3f);
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "Drums \xBB Kick");

    CTempTree other;
    other.file("Elsewhere.vpt");
    // The answer has to be in place before the script runs, because the folder dialog asks for it
    // during the click on Browse.
    dialogs.answers = {other.root()};
    script().click(kBrowse);
    run();
    // A new folder drops the selection, and without a loaded file there is nothing for Delete to
    // mean.
    EXPECT_FALSE(frame().isChild(deleteButton));
    EXPECT_STREQ(editor().getSettings().presetPath, other.root().c_str());
}

TEST_F(PresetBarInEditor, AFailedLoadKeepsTheProgramAndTheSelection)
{
    writePreset("Good.vpt", 0.8f);
    fs::create_directories(users.presetsFolder());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // editor opens and lists the folder.
    std::ofstream(join(users.presetsFolder(), "Broken.vpt")) << "not a preset";
    openEditor();
    script().moveTo(kLoad).press().chooseMenuEntry({2 + rootIndex("Good")}).release();
    run();
    ASSERT_FLOAT_EQ(plugin().getParameter(kRelease), 0.8f);

    // A failed choice from the menu goes back to the earlier selection, unlike a failed step
    // further down, which stays on the broken file.
    script().moveTo(kLoad).press().chooseMenuEntry({2 + rootIndex("Broken")}).release();
    run();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption,
              "Error loading preset file " + join(users.presetsFolder(), "Broken.vpt"));
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.8f);
    std::string path;
    ASSERT_TRUE(bar().buildPresetPath(path));
    EXPECT_EQ(path, join(users.presetsFolder(), "Good.vpt"));

    // A step onto the broken file leaves the selection there; the program still holds Good and is named so.
    shortClick(kNext);
    ASSERT_TRUE(bar().buildPresetPath(path));
    EXPECT_EQ(path, join(users.presetsFolder(), "Broken.vpt"));
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.8f);
    // The name given on closing follows the file last loaded, not the selection, which is on
    // Broken at this point.
    editor().close();
    EXPECT_EQ(programName(), "Good");
}

TEST_F(PresetBarInEditor, TwoShortClicksOnABReturnToTheFirstSettingAndSlot)
{
    writePreset("Warm.vpt", 0.8f);
    openEditor();
    // Set directly on the plug-in, the change bypasses the editor's controls, so the bar has to be
    // told of it by hand.
    plugin().setParameterAutomated(kRelease, 0.9f);
    bar().markModified(); // what the editor does after a change through its controls
    // Saving the preset named the program after the file.
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "Warm*");

    // The modified mark and the name belong to a slot as the parameters do: slot B brings its own
    // clean mark and its own program name, for which there is no file.
    shortClick(kCompare);
    EXPECT_EQ(bar().getActiveSlot(), 1);
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.0f); // the state stored when the plug-in opened
    EXPECT_FALSE(bar().isModified());
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "(Default 1)");

    shortClick(kCompare);
    EXPECT_EQ(bar().getActiveSlot(), 0);
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.9f);
    EXPECT_TRUE(bar().isModified());
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "Warm*");
}

TEST_F(PresetBarInEditor, CopyToOtherThenSwapKeepsTheParametersAndFlipsTheSlot)
{
    openEditor();
    plugin().setParameterAutomated(kRelease, 0.6f);
    const int popups = window().getPopupCount();
    // The long press counts one popup and, although the button is released over it, does not swap:
    // the slot is still 0 afterwards.
    holdAndChoose(kCompare, 1); // "Copy to Other"
    EXPECT_EQ(window().getPopupCount(), popups + 1);
    EXPECT_EQ(bar().getActiveSlot(), 0);

    shortClick(kCompare);
    EXPECT_EQ(bar().getActiveSlot(), 1);
    // Without the copy, slot B would give 0.0, the state from when the plug-in opened. Reading 0.6
    // shows that the copy reached it.
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.6f);

    holdAndChoose(kCompare, 2); // "Cancel"
    EXPECT_EQ(bar().getActiveSlot(), 1);
    // Two popups for two long presses; the short click between them opened none.
    EXPECT_EQ(window().getPopupCount(), popups + 2);
}

TEST_F(PresetBarInEditor, LoadingInSlotALeavesSlotBAlone)
{
    writePreset("Warm.vpt", 0.8f);
    openEditor();
    // Loading replaces slot A only, so the first swap below finds 0.0 in B and the second finds
    // the loaded 0.8 in A.
    script().moveTo(kLoad).press().chooseMenuEntry({2 + rootIndex("Warm")}).release();
    run();
    shortClick(kCompare);
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.0f);
    shortClick(kCompare);
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.8f);
}

TEST_F(PresetBarInEditor, ClosingNamesTheProgramAndKeepsTheCompareMarks)
{
    writePreset("Warm.vpt", 0.8f);
    openEditor();
    shortClick(kCompare);
    bar().markModified();
    // Read after the swap, so this is the name of slot B's program.
    std::string before = programName();
    editor().close();
    EXPECT_EQ(programName(), before); // nothing selected: the program keeps its name
    bool marks[2];
    int slot = -1;
    plugin().getCompareMarks(marks, slot);
    EXPECT_EQ(slot, 1);
    // The marks are stored with the active slot first, not by slot number: slot 1 is active and
    // modified, yet its mark is at index 0. Reopening below relies on the same order.
    EXPECT_TRUE(marks[0]);
    EXPECT_FALSE(marks[1]);

    // The bar is built anew; the slot and its mark come back from the plug-in, which kept them
    // while the editor was closed.
    openEditor();
    EXPECT_EQ(bar().getActiveSlot(), 1);
    EXPECT_TRUE(bar().isModified());
}

TEST_F(PresetBarInEditor, ClosingWithAFileSelectedNamesTheProgramAfterIt)
{
    writePreset("Warm.vpt", 0.8f);
    openEditor();
    script().moveTo(kLoad).press().chooseMenuEntry({2 + rootIndex("Warm")}).release();
    run();
    editor().close();
    EXPECT_EQ(programName(), "Warm");
}

TEST_F(PresetBarInEditor, TheChosenFolderAndThePathOptionOutliveThePlugin)
{
    CTempTree chosen;
    chosen.file("Mine.vpt");
    openEditor();
    dialogs.answers = {chosen.root()};
    // Both actions go into one script and run in this order, the folder dialog being answered
    // before the options menu opens.
    script().click(kBrowse);
    script().moveTo(kOptions).press().chooseMenuEntry({4}).release(); // "Show Preset Name Path" off
    run();
    EXPECT_FALSE(bar().getShowPath());
    editor().close();
    // The old plug-in is gone before the new one is made, so what the new one knows can only come
    // from what was stored.
    limiter.reset();

    limiter = std::make_unique<CTestLimiter>();
    // The stored settings are there as soon as the plug-in is constructed, before its editor is
    // opened.
    EXPECT_STREQ(editor().getSettings().presetPath, chosen.root().c_str());
    EXPECT_EQ(editor().getSettings().showPresetsPath, 0);
    openEditor();
    EXPECT_EQ(bar().getFolder(), chosen.root());
    EXPECT_FALSE(bar().getShowPath());
    EXPECT_FALSE(editor().getOptionsMenu()->isCheckEntry(4));
}

TEST_F(PresetBarInEditor, OptionsMenuChecksFollowTheOverModeAndTheRightPartOpensNothing)
{
    openEditor();
    COptionsMenu& menu = *editor().getOptionsMenu();
    ASSERT_EQ(menu.getNbEntries(), 10);
    EXPECT_STREQ(menu.getEntry(0), "Clip Lights Do Not Hold");
    EXPECT_STREQ(menu.getEntry(9), "About Dravik Merlow Limiter...");
    // The mode's value is also the index of its entry: mode 1 checks entry 1, and choosing entry 0
    // below sets mode 0.
    EXPECT_EQ(editor().getSettings().overMode, 1);
    EXPECT_TRUE(menu.isCheckEntry(1));
    EXPECT_TRUE(menu.isCheckEntry(4)); // the path is shown by default

    const int popups = window().getPopupCount();
    // Entry 0 would change the mode if a menu did open, so the unchanged mode below confirms what
    // the popup count says.
    script().moveTo(kOptionsStatus).press().chooseMenuEntry({0}).release();
    run();
    EXPECT_EQ(window().getPopupCount(), popups);
    EXPECT_EQ(editor().getSettings().overMode, 1);

    script().moveTo(kOptions).press().chooseMenuEntry({0}).release();
    run();
    EXPECT_EQ(editor().getSettings().overMode, 0);
    EXPECT_TRUE(menu.isCheckEntry(0));
    // Entries 0 and 1 exclude each other, while the path option at 4 is a check of its own and
    // stays as it was.
    EXPECT_FALSE(menu.isCheckEntry(1));
    EXPECT_TRUE(menu.isCheckEntry(4));
    // Choosing the checked entry again keeps it checked.
    script().moveTo(kOptions).press().chooseMenuEntry({0}).release();
    run();
    EXPECT_TRUE(menu.isCheckEntry(0));
}

TEST_F(PresetBarInEditor, TheAboutEntryShowsTheCentredAboutBoxUntilItIsClicked)
{
    openEditor();
    COptionsMenu& menu = *editor().getOptionsMenu();
    auto* about = dynamic_cast<CAboutSplash*>(menu.getAboutView());
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->getVersionText(), "Version: 1.1.1 for VST Native");
    EXPECT_FALSE(menu.isAboutVisible());

    script().moveTo(kOptions).press().chooseMenuEntry({9}).release();
    run();
    EXPECT_TRUE(menu.isAboutVisible());
    EXPECT_EQ(about->getValue(), 1.f);
    const CRect shown = about->getDisplayRect();
    // Centring halves an odd remainder downwards, and this allows for it. In the 511 wide editor a
    // box 300 wide would have left = 211 / 2 = 105 and right = 405; their sum is 510, which is 511
    // - 211 % 2. The height works the same way with 337.
    EXPECT_EQ(shown.left + shown.right, 511 - (511 - shown.width()) % 2);
    EXPECT_EQ(shown.top + shown.bottom, 337 - (337 - shown.height()) % 2);

    script().click(CPoint(shown.left + shown.width() / 2, shown.top + shown.height() / 2));
    run();
    EXPECT_FALSE(menu.isAboutVisible());
    // Showing the box is an action, so its entry keeps no check, unlike the modes and the path
    // option.
    EXPECT_FALSE(menu.isCheckEntry(9));
}

#if !defined(_WIN32)
namespace
{
// No desktop dialog tool can be found: no display to show one on. Messages, questions and the Save as name
// then appear in the editor itself; what would reach stderr instead is kept for the test to read.
class PresetDialogsInEditor : public PresetBarInEditor
{
  protected:
    void SetUp() override
    {
        // Only variables that are set are remembered, so TearDown() leaves the others unset. The
        // values are copied because the pointer from getenv may not survive unsetenv.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The system's own message boxes and dialogs, not the recording stand-ins.
        platform::setMessageBackend(nullptr);
        platform::setFileDialogBackend(nullptr);
        // Text still buffered belongs to the real stderr and has to go out before descriptor 2 is
        // redirected.
        std::fflush(stderr);
        savedStderr = dup(2);
        const int file = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptor 2 now refers to the file and keeps it open by itself, so the first descriptor
        // can be closed.
        dup2(file, 2);
        ::close(file);
    }
    void TearDown() override
    {
        // The plug-in is closed while stderr is still redirected, so what it writes then goes to
        // the file too.
        PresetBarInEditor::TearDown();
        dup2(savedStderr, 2);
        ::close(savedStderr);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Opens the file afresh on each call, so it sees what has been written up to then while the
    // redirection goes on. The stream buffer iterator keeps white space.
    std::string stderrText() const
    {
        std::ifstream in(stderrFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::pair<std::string, std::string>> saved;
    // Lies in the private tree of the base class, whose members are constructed before this one.
    std::string stderrFile = users.tree().path("stderr.txt");
    int savedStderr = -1;
};

const CPoint kSave(380, 12), kDelete(480, 12);
} // namespace

TEST_F(PresetDialogsInEditor, SaveAsAsksForTheNameInTheEditorWindow)
{
    openEditor();
    plugin().setParameterAutomated(kRelease, 0.7f);
    script().moveTo(kSave).press().chooseMenuEntry({3}).release(); // "Save as new preset..."
    // The name is typed without an extension; saving adds it, so the file is Fresh.vpt. Both
    // inputs are queued ahead and reach the name prompt once it is open.
    script().type("Fresh").key(0, CVirtualKey::kReturn);
    run();
    const std::string savedFile = join(users.presetsFolder(), "Fresh.vpt");
    ASSERT_TRUE(fs::exists(savedFile));
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "Fresh");
    EXPECT_EQ(stderrText(), "");
    // The prompt has to leave the frame after Return, or it would go on taking the editor's input.
    EXPECT_EQ(frame().getModalView(), nullptr);
}

TEST_F(PresetDialogsInEditor, AFailedStepAndTheDeleteQuestionAppearInTheEditorWindow)
{
    writePreset("A.vpt", 0.2f);
    fs::create_directories(users.presetsFolder());
    std::ofstream(join(users.presetsFolder(), "B.vpt")) << "not a preset";
    writePreset("C.vpt", 0.6f);
    openEditor();
    script().moveTo(kLoad).press().chooseMenuEntry({2 + rootIndex("A")}).release();
    run();
    ASSERT_FLOAT_EQ(plugin().getParameter(kRelease), 0.2f);

    // B fails: its message waits for OK; the next step goes on to C. (The button's tracking takes one
    // event after the release: the wait.)
    script().click(kNext).wait(10).key(0, CVirtualKey::kReturn).click(kNext);
    run();
    EXPECT_FLOAT_EQ(plugin().getParameter(kRelease), 0.6f);
    EXPECT_STREQ(bar().getNameDisplay()->getText(), "C");

    // Delete asks first: Escape keeps the file, Return deletes it.
    script().click(kDelete).wait(10).key(0, CVirtualKey::kEscape);
    run();
    EXPECT_TRUE(fs::exists(join(users.presetsFolder(), "C.vpt")));
    script().click(kDelete).wait(10).key(0, CVirtualKey::kReturn);
    run();
    EXPECT_FALSE(fs::exists(join(users.presetsFolder(), "C.vpt")));
    EXPECT_EQ(stderrText(), "") << "nothing was left for stderr";
}
#endif

TEST(OptionsMenuRunState, ShowsDisabledOffOrBypassInThatOrder)
{
    // No frame is needed, since only the text is examined and nothing is drawn.
    COptionsMenu menu(CRect(5, 29, 216, 49), nullptr, 15, nullptr);
    menu.setBypassText("Byp");
    struct Case
    {
        bool ready, bypassed, suspended;
        const char* shown;
    };
    // Not ready outranks suspended, which outranks bypassed: with all three true the menu shows
    // "Off", and clearing ready turns that into "DISABLED".
    for (const Case& c :
         {Case{true, false, false, ""}, Case{true, true, false, "Byp"}, Case{true, true, true, "Off"},
          Case{false, true, true, "DISABLED"}, Case{true, false, true, "Off"}})
    {
        menu.setRunState(c.ready, c.bypassed, c.suspended);
        EXPECT_STREQ(menu.runStateText(), c.shown) << c.ready << c.bypassed << c.suspended;
    }
}

TEST(PresetMenu, ATreeWithMoreFoldersThanTheMenuTableOffersTheRestDisabled)
{
    // The first argument follows the nesting: 0 for the root, 1 for its folders, 2 for theirs. One
    // menu per list would take 1 + 100 * 4 = 401, more than the table holds.
    CPresetList root(0, nullptr);
    for (int i = 0; i < 100; ++i)
    {
        auto folder = std::make_unique<CPresetList>(1, nullptr);
        for (int j = 0; j < 3; ++j)
        {
            auto sub = std::make_unique<CPresetList>(2, nullptr);
            sub->addFile("p");
            folder->addFolder(std::to_string(j) + "s", std::move(sub));
        }
        root.addFolder(std::to_string(i), std::move(folder));
    }
    int menus = 0;
    COptionMenu* menu = CPresetMenuButton::buildMenu(root, menus);
    EXPECT_EQ(menus, CPresetMenuButton::kMaxMenus);
    // Running out of menus does not shorten the list: each of the 100 folders still has its entry
    // after the two leading ones.
    EXPECT_EQ(menu->getNbEntries(), 2 + 100);
    // Depth first: each folder takes 4 menus, so folder 63 is the last with a submenu of its own.
    EXPECT_NE(menu->getSubMenu(2 + 62), nullptr);
    EXPECT_EQ(menu->getSubMenu(2 + 64), nullptr);
    EXPECT_FALSE(menu->isEntryEnabled(2 + 99));
    menu->forget();
}

TEST(PresetBarLayout, OtherWidthsAndANarrowFaceKeepTheButtonsAtTheFaceWidth)
{
    CPrivateUserFolders users;
    CTempTree folder;
    CMerlowSettings settings;
    // Wider than the editor's 511, so that the controls at the right have to move with the given
    // width.
    CFrame frame(CRect(0, 0, 600, 337), nullptr, nullptr);
    CBitmap* face = new CBitmap(35, 56);
    CBitmap* small = new CBitmap(14, 56);
    {
        // The inner block ends the bar before the frame, so the view count after it shows what the
        // destructor took out.
        CPresetBar bar(&frame, nullptr, std::make_unique<CPresetBarLink>(nullptr), settings,
                       folder.root().c_str(), face, small, small, face, 600);
        // d = 41 - 35 = 6, D = 511 - 600 = -89
        EXPECT_EQ(bar.getControl(CPresetBar::kLoadTag)->getViewSize(), CRect(48, 5, 83, 19));
        EXPECT_EQ(bar.getControl(CPresetBar::kNextTag)->getViewSize(), CRect(90, 5, 104, 19));
        EXPECT_EQ(bar.getNameDisplay()->getViewSize(), CRect(132, 5, 467, 19));
        EXPECT_EQ(bar.getControl(CPresetBar::kSaveTag)->getViewSize(), CRect(474, 5, 509, 19));
        EXPECT_EQ(bar.getControl(CPresetBar::kDeleteTag)->getViewSize(), CRect(558, 5, 593, 19));
        // Gaps are 7 wide: Compare covers 6 to 41, so Load starts at 48 and ends at 83, and Next
        // starts at 90. At the far end Delete stops at 593, 7 short of the width of 600.
        EXPECT_EQ(bar.getControl(CPresetBar::kCompareTag)->getViewSize(), CRect(6, 5, 41, 19));
        EXPECT_EQ(bar.getNameDisplay()->getFont(), kNormalFontVerySmall);
        // Delete has its place but is not counted: no file is loaded, so it is not in the frame.
        EXPECT_EQ(frame.getNbViews(), 7);
    }
    EXPECT_EQ(frame.getNbViews(), 0);
    // Gives up the test's own references, after the bar that used the bitmaps has gone.
    face->forget();
    small->forget();
}
