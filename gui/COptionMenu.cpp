/*
 * Keeps a list of text entries, some of them opening a submenu, and lets the user pick one from a
 * pop-up. A press goes through mouse to popup, which has the frame run the menu, records a choice
 * with applyChoice and then notifies the listener. The control's value is the index of the current
 * entry with separators counted, held as a float and rounded when read. Submenus are reference
 * counted: adding one takes a reference, and removing its entry or destroying the menu gives it
 * up.
 */
#include "gui/COptionMenu.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

#include <cmath>
#include <cstring>

COptionMenu::COptionMenu(const CRect& aSize, CControlListener* l, long aTag, CBitmap* background,
                         CBitmap* aBgWhenClick, long aStyle)
    : CParamDisplay(aSize, background, aStyle), bgWhenClick(aBgWhenClick)
{
    setListener(l);
    setTag(aTag);
    setValue(0.f);
    if (aBgWhenClick)
        aBgWhenClick->remember();
}

COptionMenu::~COptionMenu()
{
    removeAllEntry();
    if (bgWhenClick)
        bgWhenClick->forget();
}

bool COptionMenu::addEntry(const char* text, long index)
{
    Entry entry;
    entry.text = text ? text : "";
    // A negative index, or one at or past the end, appends; any other inserts before the entry now
    // at that place.
    if (index < 0 || index >= long(entries.size()))
        entries.push_back(std::move(entry));
    else
        entries.insert(entries.begin() + index, std::move(entry));
    setDirty(true);
    return true;
}

bool COptionMenu::addEntry(COptionMenu* subMenu, const char* text)
{
    // A menu holding itself would keep its own reference count from reaching zero and would nest
    // without end. Only this direct case is refused.
    if (!subMenu || subMenu == this)
        return false;
    subMenu->remember();
    Entry entry;
    entry.text = text ? text : "";
    entry.subMenu = subMenu;
    entries.push_back(std::move(entry));
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    if (!validIndex(index))
        return false;
    if (entries[size_t(index)].subMenu)
        entries[size_t(index)].subMenu->forget();
    entries.erase(entries.begin() + index);
    if (lastMenu == this && lastResult == index)
        lastMenu = nullptr;
    setDirty(true);
    return true;
}

bool COptionMenu::removeAllEntry()
{
    for (Entry& e : entries)
        if (e.subMenu)
            e.subMenu->forget();
    entries.clear();
    lastMenu = nullptr;
    lastResult = -1;
    lastPath.clear();
    setDirty(true);
    return true;
}

// The caller's buffer must hold at least 256 bytes. A bad index leaves an empty string in it and
// returns false.
bool COptionMenu::getEntry(long index, char* text) const
{
    if (!text)
        return false;
    text[0] = 0;
    if (!validIndex(index))
        return false;
    std::strncpy(text, entries[size_t(index)].text.c_str(), 255);
    // strncpy writes no terminator when the text has 255 or more characters, so it is set here.
    text[255] = 0;
    return true;
}

// The pointer refers to the entry's own string, so it must not be kept across changes to the
// entries.
const char* COptionMenu::getEntry(long index) const
{
    return validIndex(index) ? entries[size_t(index)].text.c_str() : nullptr;
}

bool COptionMenu::setEntry(long index, const char* text)
{
    if (!validIndex(index))
        return false;
    entries[size_t(index)].text = text ? text : "";
    setDirty(true);
    return true;
}

COptionMenu* COptionMenu::getSubMenu(long index) const
{
    return validIndex(index) ? entries[size_t(index)].subMenu : nullptr;
}

// An entry is a separator when its text is exactly "-" and it has no submenu. There is no separate
// flag, so setEntry can turn an entry into one or back.
bool COptionMenu::isSeparator(long index) const
{
    return validIndex(index) && !entries[size_t(index)].subMenu && entries[size_t(index)].text == "-";
}

bool COptionMenu::isEntryEnabled(long index) const
{
    return validIndex(index) && entries[size_t(index)].enabled && !isSeparator(index);
}

bool COptionMenu::setEntryEnabled(long index, bool state)
{
    if (!validIndex(index))
        return false;
    entries[size_t(index)].enabled = state;
    return true;
}

bool COptionMenu::checkEntry(long index, bool state)
{
    if (!validIndex(index) || isSeparator(index))
        return false;
    entries[size_t(index)].checked = state;
    return true;
}

bool COptionMenu::checkEntryAlone(long index)
{
    if (!validIndex(index))
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].checked = long(i) == index;
    return true;
}

bool COptionMenu::isCheckEntry(long index) const
{
    return validIndex(index) && entries[size_t(index)].checked;
}

long COptionMenu::getCurrent(char* text, bool countSeparator) const
{
    const long current = long(std::lround(getValue()));
    if (text)
        getEntry(current, text);
    if (countSeparator || !validIndex(current))
        return current;
    // Counts the entries before the current one, leaving out separators: with "A", "-", "B" and
    // value 2, the result is 1.
    long n = 0;
    for (long i = 0; i < current; ++i)
        if (!isSeparator(i))
            ++n;
    return n;
}

bool COptionMenu::setCurrent(long index, bool countSeparator)
{
    if (!countSeparator)
    {
        // The reverse of the count in getCurrent: with "A", "-", "B", index 1 finds position 2.
        // When too few entries exist, found stays -1 and the call fails below without touching the
        // value.
        long n = -1;
        long found = -1;
        for (long i = 0; i < getNbEntries() && found < 0; ++i)
            if (!isSeparator(i) && ++n == index)
                found = i;
        index = found;
    }
    if (!validIndex(index))
        return false;
    setValue(float(index));
    return true;
}

void COptionMenu::setValue(float v)
{
    CParamDisplay::setValue(v);
    setDirty(true);
}

COptionMenu* COptionMenu::getLastItemMenu(long& indexInMenu) const
{
    indexInMenu = lastMenu ? lastResult : -1;
    return lastMenu;
}

void COptionMenu::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        drawBack(context);
        if (!(style & kNoTextStyle))
        {
            const long current = long(std::lround(getValue()));
            // A value outside the list, as in an empty menu, or one resting on a separator draws
            // the background without text.
            if (validIndex(current) && !isSeparator(current))
            {
                CRect area = size;
                area.inset(2, 0);
                drawText(context, entries[size_t(current)].text.c_str(), area);
            }
        }
    }
    setDirty(false);
}

void COptionMenu::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesPress(context, buttons, kLButton | kRButton))
        return;
    // With a modifier held, the listener is asked first; if it returns true it has dealt with the
    // press and no menu opens.
    if ((buttons & kModifierMask) && listener && listener->controlModifierClicked(context, this, buttons))
        return;
    // The pop-up style opens the menu at the mouse, the others at the control's bottom left
    // corner.
    const CPoint at = (style & kPopupStyle) ? where : CPoint(size.left, size.bottom);
    popup(at);
}

bool COptionMenu::popup(const CPoint& where, CFrame* frame)
{
    if (!frame)
        frame = pParentFrame;
    if (!frame || entries.empty())
        return false;
    // The listener may destroy the menu's frame entries; keep the menu alive for the whole call.
    remember();
    CMenuChoice choice;
    const bool chosen = frame->popupMenu(this, where, choice) && choice.menu;
    if (chosen)
    {
        // The choice is stored before the listener is told, so that a listener reading the value
        // or getLastItemMenu sees the new state.
        applyChoice(choice);
        notifyValueChanged(frame->getContext());
    }
    else
    {
        // Without a choice only the record of the last pick is cleared; the value and the ticks
        // stay, and the listener is not called.
        lastResult = -1;
        lastMenu = nullptr;
        lastPath.clear();
    }
    // This may drop the last reference and destroy the menu, so nothing after it may use a member;
    // the result is returned from a local.
    forget();
    return chosen;
}

// The chosen entry may lie in a submenu. Ticks are then changed in that submenu, while this menu's
// value takes the index within it: the third entry of a submenu gives value 2, and getLastItemMenu
// tells which menu that index belongs to.
void COptionMenu::applyChoice(const CMenuChoice& choice)
{
    lastResult = choice.index;
    lastMenu = choice.menu;
    lastPath = choice.path;
    // Multiple-check style toggles just the chosen entry and wins if both styles are set; plain
    // check style moves the single tick.
    if (style & kMultipleCheckStyle)
        choice.menu->checkEntry(choice.index, !choice.menu->isCheckEntry(choice.index));
    else if (style & kCheckStyle)
        choice.menu->checkEntryAlone(choice.index);
    CParamDisplay::setValue(float(choice.index));
    setDirty(true);
}
