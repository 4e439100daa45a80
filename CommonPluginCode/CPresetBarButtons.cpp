/*
 * Implements the mouse handling of the bar's buttons: plain presses, the preset menu, the save
 * menu and the A/B button with its hold menu. Each handler runs the whole gesture before it
 * returns, showing the button pressed meanwhile, and notifies the listener only if there is
 * something to act on. The result is stored first, in the button's choice or in the library's
 * selection, because the listener reads it from there. Pop-up menus are built for one use, have no
 * listener of their own and are released after their result is read.
 */
#include "CommonPluginCode/CPresetBarButtons.h"

#include "CommonPluginCode/CPresetLibrary.h"
#include "gui/CDrawContext.h"
#include "gui/COptionMenu.h"
#include "platform/Clock.h"

#include <cstdio>

namespace
{
// Fills a menu with a node's entries, a submenu per subfolder while the table has room.
void addEntries(COptionMenu& menu, const CPresetList& node, int& menuCount)
{
    for (int i = 0; i < node.getEntryCount(); ++i)
    {
        const CPresetList* subfolder = node.getSubfolder(i);
        if (subfolder == nullptr)
        {
            menu.addEntry(node.getEntryName(i));
            continue;
        }
        // menuCount is shared by the whole recursion and folders are walked depth first, so the
        // nested folders of an early entry use up room before later top-level folders get theirs.
        if (menuCount >= CPresetMenuButton::kMaxMenus)
        {
            // Kept as a disabled entry so that the entry indices still follow the tree.
            menu.addEntry(node.getEntryName(i));
            menu.setEntryEnabled(menu.getNbEntries() - 1, false);
            continue;
        }
        ++menuCount;
        auto* subMenu =
            new COptionMenu(CRect(), nullptr, CTextButton::kPopupTag, nullptr, nullptr, kPopupStyle);
        addEntries(*subMenu, *subfolder, menuCount);
        menu.addEntry(subMenu, node.getEntryName(i));
        subMenu->forget(); // the parent menu holds it now
    }
}
} // namespace

CTextButton::CTextButton(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* face,
                         const char* text)
    : CStateButton(aSize, aListener, aTag, face, 4, kSelectorSequence, kFrameMap, 1)
{
    if (text != nullptr && text[0] != '\0')
    {
        std::snprintf(label, sizeof label, "%s", text);
        setLabels(1, labelTable);
    }
}

void CTextButton::setPressed(bool down)
{
    // The selector's two states: normal at rest, pressed while held.
    pressed = down;
    state = down ? kMultiPressed : kMultiNormal;
    // The drawing position has to follow the state, 0 at rest and 1 while held, because this
    // button sets both itself.
    sequencePosition = state ? 1 : 0;
    setDirty(true);
}

// Blocks until the left button is released and tells whether that happened over the control;
// dragging off before letting go cancels the press. The idle calls keep the editor running during
// the wait.
bool CTextButton::trackPress(CDrawContext* context)
{
    setPressed(true);
    while (context->getMouseButtons() & kLButton)
        doIdleStuff();
    CPoint where;
    context->getMouseLocation(where);
    setPressed(false);
    doIdleStuff();
    return size.pointInside(where);
}

void CTextButton::mouse(CDrawContext* context, CPoint& /*where*/, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    if (trackPress(context))
        notifyValueChanged(context);
}

// Returns the index of the chosen text, counted from 0, or -1 when the menu is dismissed.
long CTextButton::popupChoice(const CPoint& where, const char* const* texts, int count)
{
    auto* menu = new COptionMenu(CRect(), nullptr, kPopupTag, nullptr, nullptr, kPopupStyle);
    for (int i = 0; i < count; ++i)
        menu->addEntry(texts[i]);
    // The result is read before forget, which may destroy the menu.
    const long chosen = menu->popup(where, getFrame()) ? menu->getLastResult() : -1;
    menu->forget();
    return chosen;
}

CPresetMenuButton::CPresetMenuButton(const CRect& aSize, CControlListener* aListener, long aTag,
                                     CBitmap* face, const char* text, CPresetLibrary& aLibrary)
    : CTextButton(aSize, aListener, aTag, face, text), library(aLibrary)
{
}

// The caller owns the returned menu and must forget it. The count starts at 1 for the top menu
// itself, and the two entries added before the tree shift its top-level indices by 2.
COptionMenu* CPresetMenuButton::buildMenu(const CPresetList& tree, int& menuCount)
{
    auto* menu = new COptionMenu(CRect(), nullptr, kPopupTag, nullptr, nullptr, kPopupStyle);
    menu->addEntry("Select a preset..");
    menu->addEntry("-");
    menuCount = 1;
    addEntries(*menu, tree, menuCount);
    return menu;
}

void CPresetMenuButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesPress(context, buttons) || library.getTree() == nullptr)
        return;

    // Has to come before selectPath, which replaces the selection.
    library.rememberSelection();
    int menuCount = 0;
    COptionMenu* menu = buildMenu(*library.getTree(), menuCount);
    setPressed(true);
    bool chosen = false;
    if (menu->popup(where, getFrame()))
    {
        // The path runs from the top menu down; the top menu's entries start after the header and the line.
        std::vector<long> path = menu->getLastResultPath();
        if (!path.empty())
        {
            // Only the top level is shifted, as submenus have no header. A path of 4, 1 becomes 2,
            // 1: the third entry of the tree and the second inside it. The header and the line
            // give -2 and -1, which the next check rejects.
            path[0] -= 2;
            chosen = path[0] >= 0 && library.selectPath(path);
        }
    }
    menu->forget();
    setPressed(false);
    if (chosen)
        notifyValueChanged(context);
}

void CSaveMenuButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    static const char* const kEntries[] = {"Cancel", "Overwrite current preset now!",
                                           "Overwrite current preset...", "Save as new preset..."};
    setPressed(true);
    choice = popupChoice(where, kEntries, 4);
    setPressed(false);
    // Cancel is entry 0 and so is reported like the others; only a dismissed menu, -1, stays
    // silent.
    if (choice >= 0)
        notifyValueChanged(context);
}

void CCompareButton::mouse(CDrawContext* context, CPoint& /*where*/, long buttons)
{
    if (!takesPress(context, buttons))
        return;

    setPressed(true);
    const uint32_t start = platform::tickCountMs();
    // Swap is the preset result: a release before kHoldMs leaves the loop with it, wherever the
    // pointer is by then. Holding longer replaces it with the menu's answer, and -1 from a
    // dismissed menu means no notice is sent.
    choice = kSwap;
    for (;;)
    {
        if (!(context->getMouseButtons() & kLButton))
            break;
        if (platform::tickCountMs() - start >= kHoldMs)
        {
            static const char* const kEntries[] = {"Swap A/B", "Copy to Other", "Cancel"};
            CPoint at;
            context->getMouseLocation(at);
            choice = popupChoice(at, kEntries, 3);
            break;
        }
        doIdleStuff();
    }
    setPressed(false);
    if (choice >= 0)
        notifyValueChanged(context);
}
