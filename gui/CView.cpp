/*
 * Holds a view's geometry, background and frame link, and turns changes to them into redraws. A
 * change to the view's own picture sets the dirty flag, while moving or hiding it invalidates the
 * frame's area, because what lies beneath must be repainted too. The default input handlers take
 * nothing.
 */
#include "gui/CView.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

CView::CView(const CRect& aSize) : size(aSize), mouseableArea(aSize) {}

CView::~CView()
{
    if (pBackground)
        pBackground->forget();
}

void CView::draw(CDrawContext* context)
{
    if (pBackground)
    {
        if (transparencyEnabled)
            pBackground->drawTransparent(context, size);
        else
            pBackground->draw(context, size);
    }
    setDirty(false);
}

void CView::mouse(CDrawContext*, CPoint&, long) {}

long CView::onKeyDown(CKeyCode&)
{
    return kKeyNotConsumed;
}

long CView::onKeyUp(CKeyCode&)
{
    return kKeyNotConsumed;
}

bool CView::onWheel(CDrawContext*, const CPoint&, float)
{
    return false;
}

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    if (pParentFrame && rect != size)
        pParentFrame->invalidRect(size); // uncover what the old position hid
    // mouseableArea is not moved along; it has its own setter.
    size = rect;
    if (invalidate)
        setDirty(true);
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    visible = state;
    if (pParentFrame)
        pParentFrame->invalidRect(size);
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == pBackground)
        return;
    // The new bitmap is remembered before the old one is released, so that release cannot destroy
    // it.
    if (bitmap)
        bitmap->remember();
    if (pBackground)
        pBackground->forget();
    pBackground = bitmap;
    setDirty(true);
}

void CView::attached(CFrame* parent)
{
    pParentFrame = parent;
    setDirty(true);
}

void CView::removed(CFrame* parent)
{
    // A call from a frame other than the current one leaves the link intact.
    if (pParentFrame == parent)
        pParentFrame = nullptr;
}

void CView::doIdleStuff()
{
    if (pParentFrame)
        pParentFrame->doIdleStuff();
}
