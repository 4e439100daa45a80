// The kit's modal panel: answered by keys and by its buttons, a text field for queries, nothing else on the
// frame reached while it runs, its message fitted to the frame, and an answer of "no input" when none can
// come.
#include "GuiTestSupport.h"

#include "gui/CDrawContext.h"
#include "gui/CFontRenderer.h"
#include "gui/CModalPanel.h"

#include <gtest/gtest.h>

namespace
{
// Runs the kit's modal panel from scripted input and checks its answers, its layout and what it
// leaves on the frame. The panel's run returns only with an answer, so each test queues the keys
// and clicks first and calls it afterwards. The panel it makes is gone by then, so a second panel
// built from the same kind and texts supplies the button positions and the wrapped lines. The view
// declared here lies below the panel and wants both clicks and keys, so its counts show whether
// anything got past.
class CClickCounter : public CView
{
  public:
    using CView::CView;
    void mouse(CDrawContext*, CPoint&, long) override { ++clicks; }
    long onKeyDown(CKeyCode&) override
    {
        ++keys;
        return kKeyConsumed;
    }
    bool wantsFocus() const override { return true; }
    int clicks = 0;
    int keys = 0;
};

CPoint centreOf(const CRect& r)
{
    // The middle is rounded to whole pixels and serves as a click point well away from the
    // button's edges.
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(ModalPanel, KeysAndButtonsAnswerAndNothingBelowIsReached)
{
    CHeadlessFixture f(511, 337);
    auto* below = new CClickCounter(CRect(0, 0, 511, 337));
    f.frame()->addView(below);
    // The view below holds the focus before the panel opens, so a key that the panel let through
    // would be counted there.
    f.frame()->setFocusView(below);
    // Kind, caption and message must be the same as in the call to run below. With other texts the
    // panel could get another size, and the clicks would miss its buttons.
    const CPanelGeometry question(f.frame(), CModalPanel::kQuestion, "Delete Preset?", "Sure?");
    const CPoint ok = centreOf(question.getOkRect());
    const CPoint cancel = centreOf(question.getCancelRect());
    const CPoint outside(2, 2);

    const struct Case
    {
        const char* what;
        std::function<void(CInputScript&)> input;
        CModalPanel::Result result;
    } cases[] = {
        {"Return", [](CInputScript& s) { s.key(0, CVirtualKey::kReturn); }, CModalPanel::kOk},
        {"Enter", [](CInputScript& s) { s.key(0, CVirtualKey::kEnter); }, CModalPanel::kOk},
        {"Escape", [](CInputScript& s) { s.key(0, CVirtualKey::kEscape); }, CModalPanel::kCancel},
        {"OK", [&](CInputScript& s) { s.click(outside).key('x').click(ok); }, CModalPanel::kOk},
        {"Cancel", [&](CInputScript& s) { s.click(cancel); }, CModalPanel::kCancel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only queues the input; nothing is handled until run reads the script.
        c.input(f.script());
        f.script().click(outside); // after the answer: for the frame again
        EXPECT_EQ(CModalPanel::run(f.frame(), CModalPanel::kQuestion, "Delete Preset?", "Sure?"), c.result);
        EXPECT_EQ(f.frame()->getModalView(), nullptr);
        // Only the view below is left, so the panel took itself off the frame.
        EXPECT_EQ(f.frame()->getNbViews(), 1);
        EXPECT_EQ(below->clicks, 0);
        EXPECT_EQ(below->keys, 0);
        // The click queued after the answer was not swallowed by the panel: it is still in the
        // script and now reaches the view below. The count then goes back to 0 for the next case.
        f.run();
        EXPECT_EQ(below->clicks, 1);
        below->clicks = 0;
    }
}

TEST(ModalPanel, AQueryEditsItsFieldAndGivesTheTextOnlyForOk)
{
    CHeadlessFixture f(511, 337);
    std::string text = "Warm";
    // Typing starts at the end of the text that is there: Backspace turns "Warm" into "War", and
    // "th 2" makes it "Warth 2".
    f.script().key(0, CVirtualKey::kBack).type("th 2").key(0, CVirtualKey::kReturn);
    EXPECT_EQ(CModalPanel::run(f.frame(), CModalPanel::kTextQuery, "Save Preset...", "Name:", &text),
              CModalPanel::kOk);
    EXPECT_EQ(text, "Warth 2");
    EXPECT_EQ(f.frame()->getNbViews(), 0) << "the field goes with the panel";

    // The typed letters go into the panel's field only. Escape drops them, and the caller's string
    // keeps the result of the first query.
    f.script().type("lost").key(0, CVirtualKey::kEscape);
    EXPECT_EQ(CModalPanel::run(f.frame(), CModalPanel::kTextQuery, "Save Preset...", "Name:", &text),
              CModalPanel::kCancel);
    EXPECT_EQ(text, "Warth 2");

    // The window dialogs of a frame are these panels.
    CModalPanelDialogs dialogs(f.frame());
    f.script().type("Mine").key(0, CVirtualKey::kReturn);
    std::string name;
    EXPECT_EQ(dialogs.askText("Save Preset...", "Name:", name), platform::IWindowDialogs::kOk);
    EXPECT_EQ(name, "Mine");
    f.script().key(0, CVirtualKey::kEscape);
    EXPECT_EQ(dialogs.askOkCancel("Delete Preset?", "Sure?"), platform::IWindowDialogs::kCancel);
    f.script().key(0, CVirtualKey::kReturn);
    EXPECT_EQ(dialogs.showMessage("Error", "text"), platform::IWindowDialogs::kOk);
}

TEST(ModalPanel, WithoutInputOrBesideAnotherModalViewNothingIsAnswered)
{
    CHeadlessFixture f(511, 337);
    std::string text = "kept";
    // The script is empty, so no answer can ever come; run says so instead of waiting, and leaves
    // the text and the frame as they were.
    EXPECT_EQ(CModalPanel::run(f.frame(), CModalPanel::kTextQuery, "Save Preset...", "Name:", &text),
              CModalPanel::kNoInput);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(f.frame()->getNbViews(), 0);
    // Through the dialog interface the same outcome is reported as not shown, which a caller can
    // tell apart from a cancel.
    EXPECT_EQ(CModalPanelDialogs(f.frame()).showMessage("Error", "text"),
              platform::IWindowDialogs::kNotShown);

    auto* modal = new CView(CRect(0, 0, 10, 10));
    f.frame()->addView(modal);
    f.frame()->setModalView(modal);
    // This key would answer a message panel with OK, so the refusal below is due to the other
    // modal view and not to missing input.
    f.script().key(0, CVirtualKey::kReturn);
    EXPECT_EQ(CModalPanel::run(f.frame(), CModalPanel::kMessage, "Error", "text"), CModalPanel::kNoInput);
    EXPECT_EQ(f.frame()->getModalView(), modal);
    EXPECT_EQ(CModalPanel::run(nullptr, CModalPanel::kMessage, "Error", "text"), CModalPanel::kNoInput);
}

TEST(ModalPanel, MessagesAreWrappedToThePanelAndCutToTheFrame)
{
    CHeadlessFixture f(511, 337);
    const std::string path = "/home/someone/.local/share/Dravik/Merlow Plugins/Presets/Native/Merlow "
                             "Limiter/A folder with a long name/Preset.vpt";
    // The path is too long for one line, and the second sentence starts with a tab after a line
    // break, so wrapping, forced breaks and tabs are all covered.
    const std::string question =
        "Are you sure you want to overwrite " + path + "?\n\tThis action cannot be undone.";
    const CPanelGeometry panel(f.frame(), CModalPanel::kQuestion, "Overwrite Preset?", question.c_str());
    const CRect& area = panel.getViewSize();
    EXPECT_GE(area.left, 0);
    EXPECT_LE(area.right, 511);
    EXPECT_LT(panel.getCancelRect().right, panel.getOkRect().left);
    ASSERT_GE(panel.getLines().size(), 3u);
    // The forced break is kept and the tab has become four spaces.
    EXPECT_EQ(panel.getLines().back(), "    This action cannot be undone.");
    std::string joined;
    // The lines are measured in the same font for the check, and each must leave at least 20
    // pixels of the panel's width free.
    const CFontDesc font = CFontDesc::fromFont(kNormalFont);
    for (const std::string& line : panel.getLines())
    {
        EXPECT_LE(CFontRenderer::textWidth(line.c_str(), font), area.width() - 20) << line;
        joined += line;
    }
    // The lines are joined with nothing between them, so a path broken in the middle of a word
    // comes together again. The question mark shows that the text right after the path survived
    // too.
    EXPECT_NE(joined.find("Preset.vpt?"), std::string::npos) << "nothing of the path is lost";

    // A hundred lines cannot fit into a height of 337. The panel has to drop lines, mark the cut
    // with dots and still keep its OK button inside.
    std::string endless;
    for (int i = 0; i < 100; ++i)
        endless += "line " + std::to_string(i) + "\n";
    const CPanelGeometry cut(f.frame(), CModalPanel::kMessage, "Error", endless.c_str());
    EXPECT_GE(cut.getViewSize().top, 0);
    EXPECT_LE(cut.getViewSize().bottom, 337);
    EXPECT_EQ(cut.getLines().back().substr(cut.getLines().back().size() - 3), "...");
    EXPECT_LE(cut.getOkRect().bottom, cut.getViewSize().bottom);
}

TEST(ModalPanel, IsDrawnOverTheFrameAndLeavesNothingBehind)
{
    CHeadlessFixture f(511, 337);
    CBitmap* back = makeBitmap(511, 337, CColor{12, 34, 56, 255});
    f.frame()->setBackground(back);
    back->forget();
    // Draws the background before the panel opens, so the frame starts from a finished picture.
    f.frame()->updateDirty();
    const CPanelGeometry panel(f.frame(), CModalPanel::kMessage, "Error loading preset", "Unable to read");
    // Three pixels in from the lower left corner: covered by the panel while it is drawn,
    // background again once it is gone.
    const CPoint inside(panel.getViewSize().left + 3, panel.getViewSize().bottom - 3);

    f.script().key(0, CVirtualKey::kReturn);
    EXPECT_EQ(CModalPanel::run(f.frame(), CModalPanel::kMessage, "Error loading preset", "Unable to read"),
              CModalPanel::kOk);
    EXPECT_TRUE(sameRgb(f.pixel(inside.h, inside.v), CColor{12, 34, 56, 255})) << "redrawn without it";

    // Drawn, it covers its rectangle with its own face.
    CPanelGeometry shown(f.frame(), CModalPanel::kMessage, "Error loading preset", "Unable to read");
    CDrawContext* context = f.frame()->getContext();
    shown.draw(context);
    EXPECT_TRUE(sameRgb(f.pixel(inside.h, inside.v), CColor{240, 240, 240, 255}));
}
} // namespace
