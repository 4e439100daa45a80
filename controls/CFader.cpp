/*
 * Draws a slider in three layers and works out where its knob sits. The base class is given knob,
 * background and travel, while the shadow is kept here. draw repaints the background first, which
 * removes the old knob, then puts the shadow and the knob over it at the same knobRect, so the
 * order of the layers matters.
 */
#include "controls/CFader.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

namespace
{
// The handle positions the kit takes: only their difference, the travel, counts.
constexpr long kMinPosition = 77;
constexpr long kMaxPosition = kMinPosition + CFader::kTravel;
} // namespace

CFader::CFader(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* knob,
               CBitmap* shadowBitmap, CBitmap* background)
    : CVerticalSlider(aSize, aListener, aTag, kMinPosition, kMaxPosition, knob, background,
                      CPoint(aSize.left, aSize.top), kBottom),
      shadow(shadowBitmap)
{
    if (shadow)
        shadow->remember();
    setFreeClick(false);
    setDrawTransparentHandle(true);
    // A wheel notch is a fine step: a hundredth of the range, a thousandth with Shift.
    setWheelInc(kWheelStep);
}

CFader::~CFader()
{
    if (shadow)
        shadow->forget();
}

// Value 1 gives the fader's top and 0 a place 148 pixels lower; 0.25 gives 0.75 x 148 = 111. The
// cast cuts off a part pixel instead of rounding.
CRect CFader::knobRect() const
{
    const float f = 1.f - getValue();
    const CCoord top = size.top + CCoord(f * float(kTravel));
    return CRect(size.left, top, size.left + kKnobWidth, top + kKnobHeight);
}

void CFader::draw(CDrawContext* context)
{
    if (pBackground)
    {
        if (transparencyEnabled)
            pBackground->drawTransparent(context, size, backOffset);
        else
            pBackground->draw(context, size, backOffset);
    }
    const CRect knob = knobRect();
    if (shadow)
        shadow->draw(context, knob);
    if (pHandle)
    {
        if (drawTransparentHandle)
            pHandle->drawTransparent(context, knob);
        else
            pHandle->drawAlphaBlend(context, knob, CPoint(0, 0), 128);
    }
    setDirty(false);
}
