/*
 * Flips an about picture between closed and open on a press and paints it with two centred text
 * lines. The control value is the open state: 0 is closed, and draw shows picture and text only
 * for other values. mouse sets the value first, then has the base class open or close the splash,
 * then tells the listener. The text rectangles are worked out once, from the display rectangle
 * given at construction.
 */
#include "controls/CAboutSplash.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

#include <cstdio>

namespace
{
constexpr CColor kTextColour{255, 255, 255, 255};
constexpr CColor kTextBack{8, 24, 82, 255};
// Rows of the two text lines below the picture's top.
constexpr CCoord kVersionTop = 160;
constexpr CCoord kBuildTop = 185;
constexpr CCoord kBuildBottom = 200;
} // namespace

CAboutSplash::CAboutSplash(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* picture,
                           const CRect& aToDisplay, const CPoint& aOffset, CBitmap* button)
    : CSplashScreen(aSize, aListener, aTag, picture, aToDisplay, aOffset), buttonBitmap(button),
      frameHeight(button ? button->getHeight() / 4 : 0), ownRect(aSize),
      versionRect(aToDisplay.left, aToDisplay.top + kVersionTop, aToDisplay.right,
                  aToDisplay.top + kBuildTop),
      buildRect(aToDisplay.left, aToDisplay.top + kBuildTop, aToDisplay.right, aToDisplay.top + kBuildBottom)
{
    if (buttonBitmap)
        buttonBitmap->remember();
    // Date and time are those of compiling this source file, so a build that leaves it untouched
    // keeps the old text. The line takes 32 characters and a terminator, within the 64 bytes.
    std::snprintf(buildText, sizeof(buildText), "Built on %s at %s", __DATE__, __TIME__);
    CControl::setValue(0.f);
}

CAboutSplash::~CAboutSplash()
{
    if (buttonBitmap)
        buttonBitmap->forget();
}

void CAboutSplash::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    CControl::setValue(getValue() != 0.f ? 0.f : 1.f);
    // Stays set while the splash is open and is cleared on closing, so with a scale of 1 draw
    // picks button frame 1 x 2 + 1 = 3 when open and 0 when closed.
    pressed = true;
    setDirty(true);
    if (getValue() != 0.f)
    {
        if (openSplash())
            notifyValueChanged(context);
    }
    else
    {
        closeSplash();
        pressed = false;
        notifyValueChanged(context);
        if (pParentFrame)
            pParentFrame->invalidRect(pParentFrame->getViewSize());
    }
    setDirty(true);
}

void CAboutSplash::draw(CDrawContext* context)
{
    const int buttonFrame = int(getValue() * valueScale) * 2 + (pressed ? 1 : 0);
    if (buttonBitmap)
        buttonBitmap->draw(context, ownRect, CPoint(0, frameHeight * buttonFrame));
    if (getValue() != 0.f && pBackground)
    {
        if (transparencyEnabled)
            pBackground->drawTransparent(context, toDisplay, offset);
        else
            pBackground->draw(context, toDisplay, offset);
        // Both lines depend on the version text: without it the build line is not drawn either.
        if (versionText)
        {
            context->setFont(kNormalFont);
            context->setFontColor(kTextColour);
            context->setFillColor(kTextBack);
            context->drawString(versionText, versionRect, true, kCenterText);
            context->drawString(buildText, buildRect, true, kCenterText);
        }
    }
    setDirty(false);
}
