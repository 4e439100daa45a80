/*
 * Shows one of two lamp bitmaps over the window background and times how long the lit one stays.
 * Readings reach updateOver, which lights the lamp and later puts it out; a press clears it at
 * once. These calls only change the state and mark the view dirty; draw then composes background
 * and lamp in a buffer and copies the result to the window in one go.
 */
#include "controls/CClipLight.h"

#include "controls/HoldTime.h"
#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"
#include "platform/Clock.h"

CClipLight::CClipLight(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* off, CBitmap* on,
                       CBitmap* background, int aAlignment)
    : CControl(aSize, aListener, aTag, background), offBitmap(off), onBitmap(on), alignment(aAlignment)
{
    if (offBitmap)
        offBitmap->remember();
    if (onBitmap)
        onBitmap->remember();
    relayout();
}

CClipLight::~CClipLight()
{
    if (offBitmap)
        offBitmap->forget();
    if (onBitmap)
        onBitmap->forget();
}

// Centres the lamp vertically and places it across by the alignment, with the left side as the
// fallback. A lamp 10 wide in a light 30 wide spans 0 to 10, 10 to 20 or 20 to 30. Without an off
// bitmap the lamp area is the whole light.
void CClipLight::relayout()
{
    const CCoord w = size.width();
    const CCoord h = size.height();
    const CCoord bw = offBitmap ? offBitmap->getWidth() : w;
    const CCoord bh = offBitmap ? offBitmap->getHeight() : h;
    const CCoord top = (h - bh) / 2;
    const CCoord bottom = h - (h - bh) / 2;
    CCoord left = 0;
    CCoord right = bw;
    if (alignment == kAlignRight)
    {
        left = w - bw;
        right = w;
    }
    else if (alignment == kAlignCentre)
    {
        left = (w - bw) / 2;
        right = w - (w - bw) / 2;
    }
    lampRect = CRect(left, top, right, bottom).normalize();
    setDirty(true);
}

void CClipLight::updateOver(bool over)
{
    const uint32_t now = platform::tickCountMs();
    if (over)
    {
        if (!lit)
            setDirty(true);
        lit = true;
        // Every over restarts the hold, so the time runs from the last over, not the first.
        litTick = now;
    }
    else if (lit && hold::hasExpired(holdIndex, litTick, now))
    {
        lit = false;
        setDirty(true);
    }
}

void CClipLight::setLit(bool state)
{
    lit = state;
    if (state)
        litTick = platform::tickCountMs();
    setDirty(true);
}

void CClipLight::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    // Cleared before the listener is called, so the listener already finds this light off.
    setLit(false);
    notifyValueChanged(context);
}

void CClipLight::draw(CDrawContext* context)
{
    // A small buffer per draw: the light redraws only when its state changes.
    COffscreenContext buffer(pParentFrame, size.width(), size.height(), kBlackCColor);
    const CRect local(0, 0, size.width(), size.height());
    if (pBackground)
        pBackground->draw(&buffer, local, CPoint(size.left, size.top));
    CBitmap* lamp = lit ? onBitmap : offBitmap;
    if (lamp)
        lamp->draw(&buffer, CRect(lampRect.left, lampRect.top, lampRect.right, lampRect.bottom));
    buffer.copyFrom(context, size);
    setDirty(false);
}
