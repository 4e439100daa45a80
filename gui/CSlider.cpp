/*
 * Maps a value to a handle position along a pixel travel and back again. Drawing uses the forward
 * mapping through handleRect; mouse input uses along and positionToValue for the reverse. Mouse,
 * keys and wheel all end in changeValue, which limits the value and tells the listener, and each
 * of them wraps its changes in beginEdit and endEdit.
 */
#include "gui/CSlider.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

#include <cmath>

// The travel is kept at 1 or more because positionToValue divides by it.
CSlider::CSlider(const CRect& aSize, CControlListener* aListener, long aTag, long iMinPos, long iMaxPos,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, long aStyle)
    : CControl(aSize, aListener, aTag, background), rangeHandle(std::max(1L, std::labs(iMaxPos - iMinPos))),
      style(aStyle)
{
    backOffset = offset;
    setHandle(handle);
}

CSlider::~CSlider()
{
    if (pHandle)
        pHandle->forget();
}

void CSlider::setHandle(CBitmap* handle)
{
    // The new bitmap is remembered before the old one is forgotten; in the other order, setting
    // the same handle again could delete it.
    if (handle)
        handle->remember();
    if (pHandle)
        pHandle->forget();
    pHandle = handle;
    widthOfSlider = handle ? handle->getWidth() : 0;
    heightOfSlider = handle ? handle->getHeight() : 0;
    setDirty(true);
}

CRect CSlider::handleRect() const
{
    const float v = getValue();
    // The value is taken as a 0 to 1 fraction of the travel. With a travel of 100 and the minimum
    // at the bottom, 0.25 puts the handle 75 pixels down.
    const float f = minimumAtStart() ? v : 1.f - v;
    const CCoord pos = CCoord(f * float(rangeHandle));
    CRect r(size.left + offsetHandle.h, size.top + offsetHandle.v, 0, 0);
    if (isVertical())
        r.top += pos;
    else
        r.left += pos;
    r.right = r.left + widthOfSlider;
    r.bottom = r.top + heightOfSlider;
    return r;
}

void CSlider::draw(CDrawContext* context)
{
    if (pBackground)
    {
        if (transparencyEnabled)
            pBackground->drawTransparent(context, size, backOffset);
        else
            pBackground->draw(context, size, backOffset);
    }
    if (pHandle)
    {
        if (drawTransparentHandle)
            pHandle->drawTransparent(context, handleRect());
        else
            pHandle->draw(context, handleRect());
    }
    setDirty(false);
}

CCoord CSlider::along(const CPoint& where) const
{
    return isVertical() ? where.v - size.top - offsetHandle.v : where.h - size.left - offsetHandle.h;
}

float CSlider::positionToValue(float pixels) const
{
    const float f = pixels / float(rangeHandle);
    return minimumAtStart() ? f : 1.f - f;
}

void CSlider::changeValue(CDrawContext* context, float newValue)
{
    // A value that stays the same after limiting returns early, so a resting mouse or a drag past
    // the end sends no repeated notifications. The new value is stored before the listener is
    // called.
    newValue = std::clamp(newValue, getMin(), getMax());
    if (newValue == getValue())
        return;
    setValue(newValue);
    notifyValueChanged(context);
    setDirty(true);
}

void CSlider::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    if ((buttons & kModifierMask) && listener && listener->controlModifierClicked(context, this, buttons))
        return;
    if (checkDefaultValue(context, buttons))
        return;

    const CRect handle = handleRect();
    const CCoord handleStart =
        isVertical() ? handle.top - size.top - offsetHandle.v : handle.left - size.left - offsetHandle.h;
    // Distance from the handle's start to the mouse, subtracted throughout the drag so the handle
    // keeps its place under the pointer. A free click takes half the handle's size, which centres
    // it: with a handle 20 long, a click at 60 puts its start at 50.
    CCoord grab;
    if (handle.pointInside(where))
        grab = along(where) - handleStart;
    else if (freeClick)
        grab = (isVertical() ? heightOfSlider : widthOfSlider) / 2;
    else
        return;

    // Every return above comes before this call, and the loop below leaves only by break, so
    // endEdit always matches it.
    beginEdit();
    if (!handle.pointInside(where))
        changeValue(context, positionToValue(float(along(where) - grab)));

    // A press on the handle without movement must not change the value, which may lie between two
    // pixel positions and would be rounded by the mapping.
    const CPoint start = where;
    bool fine = false;
    float fineValue = 0.f;
    CCoord finePos = 0;
    while (true)
    {
        buttons = context->getMouseButtons();
        if (!(buttons & kLButton))
            break;
        context->getMouseLocation(where);
        const bool shift = (buttons & kShift) != 0;
        if (shift != fine)
        {
            if (shift)
            {
                // Fine movement is measured from this value and position, not from the previous
                // pass, so rounding does not build up.
                fineValue = getValue();
                finePos = along(where);
            }
            else
            {
                // Leaving fine adjustment: take up the coarse mapping from where the value now is.
                const float f = minimumAtStart() ? getValue() : 1.f - getValue();
                // With travel 100, value 0.5 and the mouse at 80, grab becomes 30, so the next
                // coarse reading is again 50 / 100 and the handle does not jump.
                grab = along(where) - CCoord(std::lround(f * float(rangeHandle)));
            }
            fine = shift;
        }
        if (fine)
        {
            // Subtracting the value at 0 removes the constant 1 of the reversed direction and
            // leaves a signed change. With the minimum at the bottom, travel 100 and 20 pixels
            // down, this is 0.8 - 1 = -0.2, or -0.02 after a zoom factor of 10.
            const float delta = positionToValue(float(along(where) - finePos)) - positionToValue(0.f);
            changeValue(context, fineValue + delta / zoomFactor);
        }
        else if (where != start)
        {
            changeValue(context, positionToValue(float(along(where) - grab)));
        }
        doIdleStuff();
    }
    endEdit();
}

long CSlider::onKeyDown(CKeyCode& key)
{
    float step = 0.f;
    switch (key.virt)
    {
    case CVirtualKey::kUp:
    case CVirtualKey::kRight:
        step = 0.1f;
        break;
    case CVirtualKey::kDown:
    case CVirtualKey::kLeft:
        step = -0.1f;
        break;
    default:
        return kKeyNotConsumed;
    }
    if (key.modifiers & kShift)
        step *= 0.1f;
    beginEdit();
    // Without a parent frame the listener is notified with a null context.
    changeValue(pParentFrame ? pParentFrame->getContext() : nullptr, getValue() + step);
    endEdit();
    return kKeyConsumed;
}

bool CSlider::onWheel(CDrawContext* context, const CPoint&, float distance)
{
    if (!mouseEnabled)
        return false;
    const long buttons = context ? context->getMouseButtons() : 0;
    const float step = (buttons & kShift) ? wheelInc / zoomFactor : wheelInc;
    // Limited here as well as in changeValue, so that a notch against the end compares equal and
    // opens no empty gesture.
    const float target = std::clamp(getValue() + distance * step, getMin(), getMax());
    // Each notch is a gesture of its own, so touch-mode automation records it.
    if (target != getValue())
    {
        beginEdit();
        changeValue(context, target);
        endEdit();
    }
    // The notch counts as handled even when the value could not move.
    return true;
}

// Forces the orientation bits whatever style the caller passes, leaving the other bits as given.
CVerticalSlider::CVerticalSlider(const CRect& aSize, CControlListener* aListener, long aTag, long iMinPos,
                                 long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 long aStyle)
    : CSlider(aSize, aListener, aTag, iMinPos, iMaxPos, handle, background, offset,
              (aStyle & ~kHorizontal) | kVertical)
{
}

// kVertical has to be cleared, since isVertical tests that bit alone and would otherwise win over
// kHorizontal.
CHorizontalSlider::CHorizontalSlider(const CRect& aSize, CControlListener* aListener, long aTag, long iMinPos,
                                     long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                     long aStyle)
    : CSlider(aSize, aListener, aTag, iMinPos, iMaxPos, handle, background, offset,
              (aStyle & ~kVertical) | kHorizontal)
{
}
