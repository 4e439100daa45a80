/*
 * Draws the plug-in's run state on a clickable area of the editor and opens the options menu from
 * it. The setters for what is drawn store a flag or text and mark the control dirty; draw then
 * gets a single text from runStateText. After a choice the editor offers the event to
 * handleAboutEvent before it looks at the entry index itself, so the last entry is reserved for
 * the about box.
 */
#include "CommonPluginCode/COptionsMenu.h"

#include "gui/CDrawContext.h"

#include <cstdio>

namespace
{
constexpr CColor kRunStateColor{255, 18, 18, 255};
} // namespace

COptionsMenu::COptionsMenu(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* background)
    : COptionMenu(aSize, aListener, aTag, background, nullptr, kStyle)
{
    // The control shows the part of the editor's background that lies behind it.
    setBackOffset(CPoint(aSize.left, aSize.top));
    setFont(kNormalFontVerySmall);
    setTxtFace(kBoldFace);
    setFontColor(kRunStateColor);
    setHoriAlign(kLeftText);
}

void COptionsMenu::setDisabled(bool state)
{
    disabled = state;
    setDirty(true);
}

void COptionsMenu::setBypassed(bool state)
{
    bypassed = state;
    setDirty(true);
}

void COptionsMenu::setOff(bool state)
{
    off = state;
    setDirty(true);
}

void COptionsMenu::setRunState(bool ready, bool isBypassed, bool suspended)
{
    disabled = !ready;
    bypassed = isBypassed;
    off = suspended;
    setDirty(true);
}

void COptionsMenu::setBypassText(const char* text)
{
    std::snprintf(bypassText, sizeof bypassText, "%s", text != nullptr ? text : "");
    setDirty(true);
}

void COptionsMenu::setStatusLimit(CCoord limit)
{
    statusLimit = limit;
    setDirty(true);
}

void COptionsMenu::setVersionText(const char* text)
{
    std::snprintf(versionText, sizeof versionText, "%s", text != nullptr ? text : "");
}

// Several flags may be set at once and the first match wins: a control that is disabled, off and
// bypassed shows "DISABLED".
const char* COptionsMenu::runStateText() const
{
    if (disabled)
        return "DISABLED";
    if (off)
        return "Off";
    if (bypassed)
        return bypassText;
    return "";
}

bool COptionsMenu::handleAboutEvent(CControl* source)
{
    if (aboutView == nullptr)
        return false;
    // Entries count from 0, so with 11 entries the about entry is 10. It has to be added after the
    // others, or another choice would open the box.
    const long last = getNbEntries() - 1;
    if (!aboutVisible && source == this && getLastItemMenuIndex() == last)
    {
        aboutView->setValue(1.f);
        aboutView->setDirty(true);
        aboutVisible = true;
        return true;
    }
    // The second half of the exchange: until the view itself reports an event, aboutVisible stays
    // true and choosing the entry again does not reopen it.
    if (aboutVisible && source == aboutView)
    {
        aboutVisible = false;
        // The menu toggled the entry's mark when it was chosen.
        checkEntry(last, false);
        return true;
    }
    return false;
}

long COptionsMenu::getLastItemMenuIndex() const
{
    long index = -1;
    return getLastItemMenu(index) == this ? index : -1;
}

void COptionsMenu::draw(CDrawContext* context)
{
    drawBack(context);
    const char* text = runStateText();
    if (text[0] != '\0')
    {
        CRect area = size;
        // A limit outside the control is ignored and the text gets the whole area. With edges 10
        // and 100, a limit of 40 draws from 40, while 120 changes nothing.
        if (statusLimit > 0 && statusLimit > area.left && statusLimit < area.right)
            area.left = statusLimit;
        context->setFont(disabled ? kNormalFontVeryBig : kNormalFontVerySmall, 0, kBoldFace);
        context->setFontColor(kRunStateColor);
        context->drawString(text, area, false, disabled ? kCenterText : kLeftText);
    }
    setDirty(false);
}

void COptionsMenu::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    // Right of the limit the control is a status display only.
    if (statusLimit > 0 && where.h > statusLimit)
        return;
    COptionMenu::mouse(context, where, buttons);
}
