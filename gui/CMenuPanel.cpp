/*
 * Lays out and paints one open level of a pop-up menu. The constructor measures the menu's entries
 * once and stacks a rectangle for each in rows, which drawing, hit testing and keyboard stepping
 * then share. Texts, ticks, enabled states and submenus are still read from the menu at each call,
 * with the row's position as the entry index, so the order and number of entries must stay as they
 * were at construction.
 */
#include "gui/CMenuPanel.h"

#include "gui/CDrawContext.h"
#include "gui/COptionMenu.h"
#include "gui/PanelColors.h"

namespace
{
constexpr CFont kMenuFont = kNormalFont;
constexpr CCoord kRowHeight = 18;
constexpr CCoord kSeparatorHeight = 7;
constexpr CCoord kCheckColumn = 18; // room for the check mark left of the text
constexpr CCoord kArrowColumn = 18; // room for the submenu arrow right of the text
constexpr CCoord kBorder = 1;
constexpr CCoord kMinWidth = 80;

constexpr CColor kPanelColor = PanelColors::kFace;
constexpr CColor kBorderColor = PanelColors::kBorder;
constexpr CColor kSeparatorColor{180, 180, 180, 255};
constexpr CColor kTextColor = PanelColors::kText;
constexpr CColor kDisabledColor{150, 150, 150, 255};
constexpr CColor kHighlightColor = PanelColors::kHighlight;
constexpr CColor kHighlightTextColor{255, 255, 255, 255};
} // namespace

// Stacks the rows downwards from y = 3. An entry, a separator and an entry end at 3 + 18 + 7 + 18
// = 46, which makes the panel 49 high. A null menu gives no rows and a panel of the minimum width.
CMenuPanel::CMenuPanel(COptionMenu* aMenu) : menu(aMenu)
{
    CCoord textWidth = 0;
    CCoord y = kBorder + 2;
    const CFontDesc desc = CFontDesc::fromFont(kMenuFont);
    const long n = aMenu ? aMenu->getNbEntries() : 0;
    for (long i = 0; i < n; ++i)
    {
        const CCoord h = aMenu->isSeparator(i) ? kSeparatorHeight : kRowHeight;
        rows.emplace_back(kBorder, y, 0, y + h);
        y += h;
        if (!aMenu->isSeparator(i))
            textWidth = std::max<CCoord>(textWidth, CFontRenderer::textWidth(aMenu->getEntry(i), desc));
    }
    // The widest text decides the width: 60 gives 60 + 18 + 18 + 2 = 98, while 20 gives 60 and is
    // raised to 80.
    width = std::max(kMinWidth, textWidth + kCheckColumn + kArrowColumn + 2 * kBorder);
    height = y + 2 + kBorder;
    // The right edges have to wait for this second pass, since the width is known only after every
    // text is measured.
    for (CRect& r : rows)
        r.right = width - kBorder;
}

CRect CMenuPanel::itemRect(long index) const
{
    return (index >= 0 && index < long(rows.size())) ? rows[size_t(index)] : CRect();
}

long CMenuPanel::itemAt(const CPoint& where) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].pointInside(where))
            return menu->isSeparator(long(i)) ? -1 : long(i);
    return -1;
}

long CMenuPanel::nextSelectable(long index, int direction) const
{
    const long n = long(rows.size());
    for (long step = 1; step <= n; ++step)
    {
        // Adding n before the second remainder keeps the index from going negative: with 5 rows,
        // one step up from 0 gives (-1 + 5) % 5 = 4. The last step, n, returns to the starting
        // row, so a lone selectable entry finds itself. Without rows the loop is never entered,
        // which avoids a division by zero.
        const long i = ((index + direction * step) % n + n) % n;
        if (menu->isEntryEnabled(i))
            return i;
    }
    return -1;
}

void CMenuPanel::draw(CDrawContext* context, long highlighted) const
{
    context->setFillColor(kPanelColor);
    context->fillRect(CRect(0, 0, width, height));
    context->setFrameColor(kBorderColor);
    context->setLineWidth(1);
    context->drawRect(CRect(0, 0, width, height));
    context->setFont(kMenuFont);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const long index = long(i);
        const CRect& r = rows[i];
        if (menu->isSeparator(index))
        {
            context->setFrameColor(kSeparatorColor);
            const CCoord y = r.top + r.height() / 2;
            context->moveTo(CPoint(r.left + 4, y));
            context->lineTo(CPoint(r.right - 4, y));
            continue;
        }
        // A disabled entry gets no highlight bar even when its index is passed in, and keeps its
        // grey text.
        const bool lit = index == highlighted && menu->isEntryEnabled(index);
        if (lit)
        {
            context->setFillColor(kHighlightColor);
            context->fillRect(r);
        }
        const CColor ink =
            lit ? kHighlightTextColor : (menu->isEntryEnabled(index) ? kTextColor : kDisabledColor);
        context->setFontColor(ink);
        // The tick and the arrow are stroked lines, so they take the frame colour and must match
        // the text.
        context->setFrameColor(ink);
        CRect textRect(r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom);
        context->drawString(menu->getEntry(index), textRect, false, kLeftText);
        if (menu->isCheckEntry(index))
        {
            // A tick: down-stroke then up-stroke, two pixels wide.
            const CCoord x = r.left + 5;
            const CCoord y = r.top + r.height() / 2;
            context->setLineWidth(2);
            context->moveTo(CPoint(x, y));
            context->lineTo(CPoint(x + 3, y + 3));
            context->lineTo(CPoint(x + 9, y - 4));
            context->setLineWidth(1);
        }
        if (menu->getSubMenu(index))
        {
            // A right-pointing triangle, one column at a time.
            const CCoord x = r.right - 12;
            const CCoord y = r.top + r.height() / 2;
            // Column c runs from y - 3 + c to y + 4 - c, so the lengths shrink 7, 5, 3, 1 towards
            // the tip.
            for (CCoord c = 0; c < 4; ++c)
            {
                context->moveTo(CPoint(x + c, y - 3 + c));
                context->lineTo(CPoint(x + c, y + 4 - c));
            }
        }
    }
}
