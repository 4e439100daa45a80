/*
 * Keeps a control's value in step with drawing, the listener and the frame. Dirtiness comes from
 * comparing value with oldValue, which setDirty(false) brings level, so setValue needs no redraw
 * call of its own. User changes run in a fixed order: beginEdit, setValue, notifyValueChanged,
 * endEdit.
 */
#include "gui/CControl.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

CControl::CControl(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* background)
    : CView(aSize), listener(aListener), tag(aTag)
{
    if (background)
        setBackground(background);
}

void CControl::bounceValue()
{
    const float v = getValue();
    if (v > vmax)
        setValue(vmax);
    else if (v < vmin)
        setValue(vmin);
}

void CControl::beginEdit()
{
    if (pParentFrame)
        pParentFrame->beginEdit(tag);
}

void CControl::endEdit()
{
    if (pParentFrame)
        pParentFrame->endEdit(tag);
}

bool CControl::checkDefaultValue(CDrawContext* context, long buttons)
{
    // The modifiers must be exactly kControl; a further one from kModifierMask makes the
    // comparison fail.
    if ((buttons & (kLButton | kModifierMask)) != (kLButton | kControl))
        return false;
    const float before = getValue();
    beginEdit();
    setValue(getDefaultValue());
    if (getValue() != before)
        notifyValueChanged(context);
    // Sent even when the value did not change, so each beginEdit here has its end.
    endEdit();
    setDirty(true);
    return true;
}

bool CControl::isDirty() const
{
    return CView::isDirty() ||
           value.load(std::memory_order_relaxed) != oldValue.load(std::memory_order_relaxed);
}

void CControl::setDirty(bool state)
{
    if (!state)
        oldValue.store(value.load(std::memory_order_relaxed), std::memory_order_relaxed);
    CView::setDirty(state);
}

bool CControl::takesPress(CDrawContext* context, long& buttons, long wanted) const
{
    if (!mouseEnabled || !context)
        return false;
    // Written back to the caller, whose later tests then see the real buttons.
    if (buttons == -1)
        buttons = context->getMouseButtons();
    return (buttons & wanted) != 0;
}

void CControl::notifyValueChanged(CDrawContext* context)
{
    if (listener)
        listener->valueChanged(context, this);
}
