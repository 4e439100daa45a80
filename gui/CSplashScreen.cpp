/*
 * Flips a value between 0 and 1 and swaps the view's rectangle to match. mouse() drives this
 * through openSplash() and closeSplash(), which also take and release the frame's modal view.
 * draw() paints nothing at value 0, so the closed view leaves its area to whatever lies beneath.
 */
#include "gui/CSplashScreen.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

CSplashScreen::CSplashScreen(const CRect& aSize, CControlListener* l, long aTag, CBitmap* background,
                             const CRect& aToDisplay, const CPoint& aOffset)
    : CControl(aSize, l, aTag, background), toDisplay(aToDisplay), keepSize(aSize), offset(aOffset)
{
    defaultValue = 0.f;
}

void CSplashScreen::draw(CDrawContext* context)
{
    if (getValue() != 0.f && pBackground)
    {
        if (transparencyEnabled)
            pBackground->drawTransparent(context, toDisplay, offset);
        else
            pBackground->draw(context, toDisplay, offset);
    }
    setDirty(false);
}

bool CSplashScreen::openSplash()
{
    if (!pParentFrame || !pParentFrame->setModalView(this))
        return false;
    // Saved only once the modal view is granted, so a refused opening leaves size and
    // mouseableArea unchanged.
    keepSize = size;
    size = toDisplay;
    mouseableArea = size;
    return true;
}

void CSplashScreen::closeSplash()
{
    size = keepSize;
    mouseableArea = size;
    if (pParentFrame)
    {
        pParentFrame->setModalView(nullptr);
        // size has already shrunk back, so the larger area the picture covered is named
        // explicitly.
        pParentFrame->invalidRect(toDisplay);
    }
}

void CSplashScreen::setValue(float v)
{
    CControl::setValue(v);
    if (v > 0.5f)
    {
        if (size != toDisplay)
            openSplash();
        setDirty(true);
    }
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    // Calls the base setter because the override would itself open the splash.
    CControl::setValue(getValue() != 0.f ? 0.f : 1.f);
    if (getValue() != 0.f)
    {
        if (openSplash())
            notifyValueChanged(context);
    }
    else
    {
        closeSplash();
        notifyValueChanged(context);
    }
    setDirty(true);
}
