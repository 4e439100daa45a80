// The look and layout of one open pop-up menu level, independent of the window system: entry rows, separator
// rows, check marks and submenu arrows, the highlighted row, and which row lies under a point. Window
// backends draw it into a window of its own. Coordinates are the panel's own, (0, 0) at its top left.
#pragma once

#include "gui/GuiTypes.h"

#include <vector>

class CDrawContext;
class COptionMenu;

class CMenuPanel
{
  public:
    explicit CMenuPanel(COptionMenu* menu);

    COptionMenu* getMenu() const { return menu; }
    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    // The row of the entry (panel coordinates); empty for a bad index.
    CRect itemRect(long index) const;
    // The entry under the point, or -1 (outside, or on a separator).
    long itemAt(const CPoint& where) const;
    // Draws the whole panel with the given entry highlighted (-1 for none).
    void draw(CDrawContext* context, long highlighted) const;

    // Next selectable entry from index in direction (+1 or -1), wrapping; -1 when there is none.
    long nextSelectable(long index, int direction) const;

  private:
    COptionMenu* menu;
    std::vector<CRect> rows;
    CCoord width = 0;
    CCoord height = 0;
};
