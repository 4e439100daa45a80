// Pop-up menus under Win32: the native menu tree built from an option menu and its submenus, the command
// ids mapped back to the entry, and a whole pop-up run from a click, driven by keys.
#include "Win32TestSupport.h"

#include "gui/COptionMenu.h"
#include "gui/win32/Win32PopupMenu.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace Win32Test;

struct Item
{
    std::wstring text;
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
};

std::vector<Item> itemsOf(HMENU menu)
{
    std::vector<Item> items;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
    {
        wchar_t text[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 127;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        items.push_back(Item{text, info.fType, info.fState, info.wID, info.hSubMenu});
    }
    return items;
}

TEST(Win32MenuTree, MirrorsTheMenuAndMapsEachCommandBackToItsEntry)
{
    auto* menu = new COptionMenu(CRect(), nullptr, 0);
    menu->addEntry("Hold");
    menu->addEntry("Rock & Roll");
    menu->checkEntry(1, true);
    menu->addEntry("-");
    auto* drums = new COptionMenu(CRect(), nullptr, 0);
    drums->addEntry("Warm");
    drums->addEntry("Loud");
    drums->setEntryEnabled(1, false);
    drums->addEntry("\xB5s \x80"); // the kit's code page: micro sign, euro sign
    menu->addEntry(drums, "Drums");
    drums->forget();
    auto* empty = new COptionMenu(CRect(), nullptr, 0);
    menu->addEntry(empty, "Nothing");
    empty->forget();
    menu->addEntry("About...");

    CWin32MenuTree tree(menu);
    ASSERT_NE(tree.handle(), nullptr);
    const std::vector<Item> top = itemsOf(tree.handle());
    ASSERT_EQ(top.size(), 6u);
    EXPECT_EQ(top[0].text, L"Hold");
    EXPECT_EQ(top[1].text, L"Rock && Roll"); // shows the ampersand rather than a mnemonic
    EXPECT_TRUE(top[1].state & MFS_CHECKED);
    EXPECT_FALSE(top[0].state & MFS_CHECKED);
    EXPECT_TRUE(top[2].type & MFT_SEPARATOR);
    ASSERT_NE(top[3].sub, nullptr);
    EXPECT_EQ(top[3].text, L"Drums");
    EXPECT_EQ(top[4].sub, nullptr); // an empty submenu cannot open
    EXPECT_TRUE(top[4].state & MFS_GRAYED);
    const std::vector<Item> inner = itemsOf(top[3].sub);
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_TRUE(inner[1].state & MFS_GRAYED);
    EXPECT_EQ(inner[2].text, L"\u00B5s \u20AC");

    struct Expected
    {
        UINT id;
        COptionMenu* menu;
        long index;
        std::vector<long> path;
    };
    const Expected expected[] = {
        {top[0].id, menu, 0, {0}},       {top[1].id, menu, 1, {1}},       {top[5].id, menu, 5, {5}},
        {inner[0].id, drums, 0, {3, 0}}, {inner[2].id, drums, 2, {3, 2}},
    };
    std::vector<UINT> ids;
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.id);
        CMenuChoice choice;
        ASSERT_TRUE(tree.choiceFor(e.id, choice));
        EXPECT_EQ(choice.menu, e.menu);
        EXPECT_EQ(choice.index, e.index);
        EXPECT_EQ(choice.path, e.path);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), e.id), 0);
        ids.push_back(e.id);
    }
    // Dismissing (0), grey entries and ids that are not ours choose nothing.
    CMenuChoice none;
    EXPECT_FALSE(tree.choiceFor(0, none));
    EXPECT_FALSE(tree.choiceFor(inner[1].id, none));
    EXPECT_FALSE(tree.choiceFor(1000, none));
    EXPECT_EQ(none.menu, nullptr);
    menu->forget();
}

TEST(Win32MenuTree, AMenuThatContainsItselfIsBuiltOnce)
{
    auto* a = new COptionMenu(CRect(), nullptr, 0);
    auto* b = new COptionMenu(CRect(), nullptr, 0);
    a->addEntry("One");
    a->addEntry(b, "More");
    b->addEntry("Two");
    b->addEntry(a, "Back"); // a cycle: a holds b, b holds a
    {
        CWin32MenuTree tree(a);
        const std::vector<Item> inner = itemsOf(itemsOf(tree.handle()).at(1).sub);
        ASSERT_EQ(inner.size(), 2u);
        EXPECT_EQ(inner[1].sub, nullptr);
        EXPECT_TRUE(inner[1].state & MFS_GRAYED);
    }
    b->removeEntry(1); // break the cycle so both can go
    b->forget();
    a->forget();
}

TEST_F(Win32Host, AClickOnAnOptionMenuRunsANativeMenu)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    CRecordingListener listener;
    auto* menu = new COptionMenu(CRect(10, 10, 120, 30), &listener, 9, nullptr, nullptr, kCheckStyle);
    menu->addEntry("First");
    menu->addEntry("Second");
    menu->addEntry("Third");
    editor.getFrame()->addView(menu);

    // Keys queued for the menu's own loop pick the second entry; should the menu not take them, a timer
    // ends it so the test cannot hang.
    for (WPARAM vk : {WPARAM(VK_DOWN), WPARAM(VK_DOWN), WPARAM(VK_RETURN)})
    {
        PostMessageW(child(), WM_KEYDOWN, vk, 1);
        PostMessageW(child(), WM_KEYUP, vk, LPARAM(1u | (3u << 30)));
    }
    const UINT_PTR rescue = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    SendMessageW(child(), WM_LBUTTONDOWN, MK_LBUTTON, at(20, 20));
    KillTimer(nullptr, rescue);

    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, 9);
    EXPECT_EQ(menu->getLastResult(), 1);
    EXPECT_TRUE(menu->isCheckEntry(1));
    EXPECT_EQ(editor.getFrame()->getCurrentMouseButtons(), 0);
    EXPECT_NE(GetCapture(), child());
    editor.close();
}

} // namespace
