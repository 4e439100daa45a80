// Sliders: a handle bitmap moving over a background. The travel is iMaxPos - iMinPos pixels (only the
// difference of the two counts); the handle's top-left starts at the control's top-left plus the handle
// offset. Style kBottom (vertical) or kLeft (horizontal) puts the minimum there, kTop or kRight the other
// way.
//
// Mouse: a click with modifiers is first offered to the listener; Control + click sets the default value;
// without free click only a click on the handle grabs it. While the button is held the value follows the
// mouse (value = 1 - (y - top - handle offset - grab) / travel for kBottom); with Shift held the movement
// since Shift went down counts a zoom factor (default 10) less. The drag is bracketed by beginEdit/endEdit.
// Keys (with the focus): up/right +0.1, down/left -0.1, a tenth of that with Shift. Wheel (over the slider):
// wheelInc a notch, divided by the zoom factor with Shift; each notch that moves the value is bracketed by
// beginEdit/endEdit of its own.
#pragma once

#include "gui/CControl.h"

class CSlider : public CControl
{
  public:
    CSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
            long style = kLeft | kHorizontal);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    long onKeyDown(CKeyCode& key) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    bool wantsFocus() const override { return true; }

    void setHandle(CBitmap* handle);
    CBitmap* getHandle() const { return pHandle; }
    void setOffsetHandle(const CPoint& o) { offsetHandle = o; }
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    void setDrawTransparentHandle(bool state) { drawTransparentHandle = state; }
    bool getDrawTransparentHandle() const { return drawTransparentHandle; }
    void setFreeClick(bool state) { freeClick = state; }
    bool getFreeClick() const { return freeClick; }
    void setZoomFactor(float factor) { zoomFactor = factor > 0.f ? factor : 1.f; }
    float getZoomFactor() const { return zoomFactor; }
    long getStyle() const { return style; }
    CCoord getRangeHandle() const { return rangeHandle; }

    // The handle's rectangle for the current value, in window pixels.
    CRect handleRect() const;

  protected:
    bool isVertical() const { return (style & kVertical) != 0; }
    // Value 0 sits at the bottom (vertical) or the left (horizontal) end.
    bool minimumAtStart() const { return isVertical() ? (style & kTop) != 0 : (style & kRight) == 0; }
    // Mouse position along the travel, in pixels from the start of the travel.
    CCoord along(const CPoint& where) const;
    float positionToValue(float pixels) const;
    void changeValue(CDrawContext* context, float newValue);

    CBitmap* pHandle = nullptr;
    CPoint offsetHandle;
    CCoord rangeHandle;
    CCoord widthOfSlider = 0;
    CCoord heightOfSlider = 0;
    long style;
    float zoomFactor = 10.f;
    bool drawTransparentHandle = true;
    bool freeClick = true;
};

class CVerticalSlider : public CSlider
{
  public:
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                    long style = kBottom);
};

class CHorizontalSlider : public CSlider
{
  public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                      long style = kLeft);
};
