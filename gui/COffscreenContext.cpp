/*
 * Provides a drawing context that paints into its own pixel buffer, filled with a colour or taken
 * from a bitmap, and blits the result to another context. Both copy calls do nothing without a
 * destination.
 */
#include "gui/COffscreenContext.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

namespace
{
int scaleFor(CFrame* frame, int scale)
{
    return scale > 0 ? scale : frame ? frame->getScale() : 1;
}
} // namespace

COffscreenContext::COffscreenContext(CFrame* aFrame, CCoord width, CCoord height,
                                     const CColor& backgroundColor, int aScale)
    : CDrawContext(aFrame, nullptr, scaleFor(aFrame, aScale)),
      pixels(width * getScale(), height * getScale(), backgroundColor.toPixel())
{
    // The base is constructed before pixels exists, so it starts with a null surface. The clip is
    // reset only once the surface is attached.
    surface = &pixels;
    resetClipRect();
}

COffscreenContext::COffscreenContext(CDrawContext* context, CBitmap* bitmap)
    : CDrawContext(context ? context->getFrame() : nullptr, nullptr, context ? context->getScale() : 1)
{
    if (bitmap)
        pixels = bitmap->pixelsFor(getScale());
    surface = &pixels;
    resetClipRect();
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset)
{
    if (dest)
        dest->blit(pixels, destRect, srcOffset, kBlitCopy);
}

void COffscreenContext::copyTo(CDrawContext* dest, const CRect& srcRect, const CPoint& destOffset)
{
    if (!dest)
        return;
    // The target takes its size from srcRect, so nothing is stretched.
    CRect target(destOffset.h, destOffset.v, destOffset.h + srcRect.width(), destOffset.v + srcRect.height());
    dest->blit(pixels, target, CPoint(srcRect.left, srcRect.top), kBlitCopy);
}
