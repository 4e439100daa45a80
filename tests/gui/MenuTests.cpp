// Pop-up menus: entries, separators, check marks, submenus, the answer through the input script, and the
// panel a window backend draws.
#include "GuiTestSupport.h"

#include "gui/CDrawContext.h"
#include "gui/CMenuPanel.h"
#include "gui/COffscreenContext.h"
#include "gui/COptionMenu.h"

#include <gtest/gtest.h>

namespace
{

// Runs pop-up menus without a user: a click from the input script opens the menu, the next script
// entry answers it, and the choice comes back through the listener and the menu's last result. The
// fixture puts one menu with a separator and a submenu on a headless frame, and most tests here
// start from it. An answer has to be queued before the menu opens, because the pop-up takes it
// from the script while it is open. The last test leaves input aside and checks the panel's rows,
// hit tests and pixels directly.
struct MenuFixture : CHeadlessFixture
{
    MenuFixture(long style = kPopupStyle)
    {
        // The tests click at (40, 35), which must stay inside this rectangle; the 15 is the tag
        // the listener reports.
        menu = new COptionMenu(CRect(5, 29, 116, 49), &listener, 15, nullptr, nullptr, style);
        menu->addEntry("Clip Lights Hold Indefinitely");
        menu->addEntry("Clip Lights Hold 2 seconds");
        // A lone dash makes a separator, and it takes an index like any entry: the submenu after
        // it is entry 3 and "About..." is entry 4.
        menu->addEntry("-");
        sub = new COptionMenu(CRect(), nullptr, 0);
        sub->addEntry("Warm");
        sub->addEntry("Loud");
        menu->addEntry(sub, "Drums");
        sub->forget(); // the menu holds it now
        menu->addEntry("About...");
        // From here the frame holds the menu and the menu holds the submenu, so both pointers
        // below are plain references that are good as long as the frame is open.
        frame()->addView(menu);
    }
    COptionMenu* menu;
    COptionMenu* sub;
    CRecordingListener listener;
};

TEST(OptionMenu, ChoosingAnEntryReportsItsIndexAndMenu)
{
    MenuFixture f;
    f.script().click(CPoint(40, 35)).chooseMenuEntry({4});
    f.run();
    ASSERT_EQ(f.listener.changes.size(), 1u);
    EXPECT_EQ(f.listener.changes[0].first, 15);
    EXPECT_EQ(f.menu->getLastResult(), 4);
    // Starts at a value no entry has, so the check shows that the call wrote it.
    long index = -1;
    EXPECT_EQ(f.menu->getLastItemMenu(index), f.menu);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(f.menu->getCurrent(), 4);
    // The pop-up opened at the mouse position.
    EXPECT_EQ(f.window().getLastPopupLocation(), CPoint(40, 35));
}

TEST(OptionMenu, SubmenuChoiceNamesTheSubmenuAndThePath)
{
    MenuFixture f;
    // An answer is a path: entry 3 opens the submenu, and 1 picks "Loud" in it. The index reported
    // is the one inside the submenu, 1, and not 3.
    f.script().click(CPoint(40, 35)).chooseMenuEntry({3, 1});
    f.run();
    long index = -1;
    EXPECT_EQ(f.menu->getLastItemMenu(index), f.sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(f.menu->getLastResultPath(), (std::vector<long>{3, 1}));
    EXPECT_EQ(f.listener.changes.size(), 1u);
}

TEST(OptionMenu, DismissalAndImpossibleAnswersReportNothing)
{
    MenuFixture f;
    // Dismissed; a separator; a submenu itself; an index out of range; no answer at all (a plain click).
    for (auto answer : {0, 1, 2, 3, 4})
    {
        // One fixture serves all five rounds, so a choice leaking out of any of them would also
        // show in the rounds after it.
        f.script().click(CPoint(40, 35));
        switch (answer)
        {
        case 0:
            f.script().dismissMenu();
            break;
        case 1:
            f.script().chooseMenuEntry({2});
            break;
        case 2:
            f.script().chooseMenuEntry({3});
            break;
        case 3:
            // The submenu has only the entries 0 and 1, so the path starts well and fails at its
            // second step.
            f.script().chooseMenuEntry({3, 7});
            break;
        default:
            break;
        }
        f.run();
        EXPECT_TRUE(f.listener.changes.empty()) << answer;
        EXPECT_EQ(f.menu->getLastResult(), -1) << answer;
    }
    // The menu did open in each round, even for the click with no answer, so the silence above is
    // not a click that missed.
    EXPECT_EQ(f.window().getPopupCount(), 5);
}

TEST(OptionMenu, CheckStylesMoveOrToggleTheMark)
{
    {
        // In this style the mark follows the choice: picking entry 1 clears entry 0.
        MenuFixture f(kPopupStyle | kCheckStyle);
        f.menu->checkEntry(0, true);
        f.script().click(CPoint(40, 35)).chooseMenuEntry({1});
        f.run();
        EXPECT_FALSE(f.menu->isCheckEntry(0));
        EXPECT_TRUE(f.menu->isCheckEntry(1));
    }
    {
        MenuFixture f(1065); // the options menu's style: pop-up, independent marks, no text of its own
        f.menu->checkEntry(0, true);
        f.script().click(CPoint(40, 35)).chooseMenuEntry({1});
        // Three clicks and three answers wait in the script and a single run handles them: entry 1
        // once, entry 4 twice. Each choice is reported, even the one that takes the mark off
        // again.
        f.script().click(CPoint(40, 35)).chooseMenuEntry({4}).click(CPoint(40, 35)).chooseMenuEntry({4});
        f.run();
        EXPECT_TRUE(f.menu->isCheckEntry(0));
        EXPECT_TRUE(f.menu->isCheckEntry(1));
        EXPECT_FALSE(f.menu->isCheckEntry(4)); // toggled twice
        EXPECT_EQ(f.listener.changes.size(), 3u);
    }
}

TEST(OptionMenu, EntriesCanBeReplacedInsertedAndRemoved)
{
    MenuFixture f;
    EXPECT_TRUE(f.menu->setEntry(0, "Clip Lights Do Not Hold"));
    char text[256];
    ASSERT_TRUE(f.menu->getEntry(0, text));
    EXPECT_STREQ(text, "Clip Lights Do Not Hold");
    EXPECT_FALSE(f.menu->setEntry(9, "x"));
    // A bad index also empties the buffer, so the text read before does not linger in it.
    EXPECT_FALSE(f.menu->getEntry(-1, text));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(f.menu->isSeparator(2));
    EXPECT_EQ(f.menu->getSubMenu(3), f.sub);
    // The second argument is the position. The five old entries move up by one, and the removal
    // below brings them back to the indices the rest of the test uses.
    f.menu->addEntry("First", 0);
    EXPECT_STREQ(f.menu->getEntry(0), "First");
    EXPECT_EQ(f.menu->getNbEntries(), 6);
    EXPECT_TRUE(f.menu->removeEntry(0));
    // Current entry without counting separators: "About..." is the fourth non-separator entry.
    f.menu->setCurrent(4);
    EXPECT_EQ(f.menu->getCurrent(nullptr, false), 3);
    EXPECT_TRUE(f.menu->setCurrent(3, false));
    EXPECT_EQ(f.menu->getCurrent(), 4);
}

TEST(OptionMenu, ProgrammaticPopupOfAMenuOffTheFrame)
{
    MenuFixture f;
    auto* save = new COptionMenu(CRect(), &f.listener, 9006);
    save->addEntry("Cancel");
    save->addEntry("Save as new preset...");
    // No click is needed, as popup opens the menu itself. It returns only once the menu is
    // answered, so the answer is queued first and the result can be read straight after.
    f.script().chooseMenuEntry({1});
    EXPECT_TRUE(save->popup(CPoint(300, 10), f.frame()));
    EXPECT_EQ(save->getLastResult(), 1);
    EXPECT_EQ(f.window().getLastPopupLocation(), CPoint(300, 10)); // beyond the frame's width: not clipped
    // This menu was never added to a frame, so the test still owns it.
    save->forget();
}

TEST(MenuPanel, RowsHitTestsAndDrawing)
{
    MenuFixture f;
    f.menu->checkEntry(1, true);
    CMenuPanel panel(f.menu);
    EXPECT_GE(panel.getWidth(), 80);
    const CRect first = panel.itemRect(0);
    const CRect separator = panel.itemRect(2);
    EXPECT_LT(separator.height(), first.height());
    EXPECT_EQ(panel.itemAt(CPoint(first.left + 3, first.top + 2)), 0);
    EXPECT_EQ(panel.itemAt(CPoint(separator.left + 3, separator.top + 2)), -1);
    EXPECT_EQ(panel.itemAt(CPoint(-1, -1)), -1);
    EXPECT_EQ(panel.nextSelectable(1, 1), 3);  // skips the separator
    EXPECT_EQ(panel.nextSelectable(0, -1), 4); // wraps

    COffscreenContext off(nullptr, panel.getWidth(), panel.getHeight(), kBlackCColor);
    // Row 3 is drawn as the highlighted one, which leaves rows 0 and 1 on the plain panel colour
    // that the ink count compares against.
    panel.draw(&off, 3);
    const CRect lit = panel.itemRect(3);
    // The highlighted row is filled; others keep the panel colour at their left edge.
    const CColor highlight = off.getPoint(CPoint(lit.left + 1, lit.top + 1));
    const CColor plain = off.getPoint(CPoint(first.left + 1, first.top + 1));
    EXPECT_NE(highlight, plain);
    // The check mark inks the check column of row 1 only.
    auto inkIn = [&](const CRect& row)
    {
        // Counts the pixels in 14 columns, from 2 to 15 right of the row's edge, that differ from
        // the panel colour; each comparison adds 0 or 1.
        int n = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left + 2; x < row.left + 16; ++x)
                n += off.getPoint(CPoint(x, y)) != plain;
        return n;
    };
    EXPECT_GT(inkIn(panel.itemRect(1)), 5);
    EXPECT_EQ(inkIn(panel.itemRect(0)), 0);
}

} // namespace
