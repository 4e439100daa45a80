// A view that opens a picture over the frame when clicked and closes on the next click. Closed it occupies
// its own rectangle; open it takes the display rectangle (toDisplay) as size and mouse area and is the
// frame's modal view, so nothing under it gets the mouse. The listener hears of both opening and closing.
// setValue(v > 0.5) opens it without a click. User-interface thread only.
#pragma once

#include "gui/CControl.h"

class CSplashScreen : public CControl
{
  public:
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    void setValue(float v) override;

    const CRect& getDisplayRect() const { return toDisplay; }
    const CPoint& getOffset() const { return offset; }

  protected:
    // Open: takes the modal view and the display rectangle; false when another view is modal.
    bool openSplash();
    void closeSplash();

    CRect toDisplay; // where the picture shows while open
    CRect keepSize;  // the closed rectangle, restored on closing
    CPoint offset;   // offset into the picture
};
