#include "gui/COffscreenContext.h"

#include "gui/CBitmap.h"

COffscreenContext::COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                                     const CColor& backgroundColor)
    : CDrawContext(frame, nullptr), pixels(width, height, backgroundColor.toPixel())
{
    surface = &pixels;
    resetClipRect();
}

COffscreenContext::COffscreenContext(CDrawContext* context, CBitmap* bitmap)
    : CDrawContext(context ? context->getFrame() : nullptr, nullptr)
{
    if (bitmap)
        pixels = bitmap->getPixels();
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
    CRect target(destOffset.h, destOffset.v, destOffset.h + srcRect.width(), destOffset.v + srcRect.height());
    dest->blit(pixels, target, CPoint(srcRect.left, srcRect.top), kBlitCopy);
}
