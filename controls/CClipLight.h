// The clip light above an input meter: a lamp bitmap (on or off) over the window background, lit by an over
// reading and going out after the hold time of its hold index. A click clears it and tells the listener,
// which clears the other channel's light. User-interface thread only.
#pragma once

#include "gui/CControl.h"

class CClipLight : public CControl
{
  public:
    enum Alignment
    {
        kAlignLeft = 0,
        kAlignRight,
        kAlignCentre
    };

    // background is the window background (drawn at the light's own position). The light keeps a reference
    // on its two lamp bitmaps.
    CClipLight(const CRect& size, CControlListener* listener, long tag, CBitmap* offBitmap, CBitmap* onBitmap,
               CBitmap* background, int alignment);
    ~CClipLight() override;

    // Lights on an over; otherwise goes out once the hold time has passed (now from platform::tickCountMs).
    void updateOver(bool over);
    void setLit(bool lit);
    bool isLit() const { return lit; }
    void setHoldIndex(int index) { holdIndex = index; }
    int getHoldIndex() const { return holdIndex; }
    // Recomputes the lamp rectangle from the current size (after a move).
    void relayout();
    // The lamp rectangle in the light's own coordinates.
    const CRect& getLampRect() const { return lampRect; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

  private:
    CBitmap* offBitmap;
    CBitmap* onBitmap;
    int alignment;
    CRect lampRect;
    bool lit = false;
    uint32_t litTick = 0;
    int holdIndex = 0;
};
