// A drawing context with a surface of its own, for flicker-free drawing of a control: draw into it in its
// own coordinates, then copyFrom puts the result into the window. Allocates its surface at construction.
// User-interface thread only.
#pragma once

#include "gui/CDrawContext.h"

class CBitmap;

class COffscreenContext : public CDrawContext
{
  public:
    // A width x height surface filled with backgroundColor; frame (optional) answers mouse queries.
    COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                      const CColor& backgroundColor = kBlackCColor);
    // A surface holding a copy of the bitmap's pixels.
    COffscreenContext(CDrawContext* context, CBitmap* bitmap);

    CCoord getWidth() const { return pixels.getWidth(); }
    CCoord getHeight() const { return pixels.getHeight(); }

    // Copies this surface, starting at srcOffset, into destRect of the destination context.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint(0, 0));
    // Copies srcRect of this surface into the destination context with its top left at destOffset.
    void copyTo(CDrawContext* dest, const CRect& srcRect, const CPoint& destOffset = CPoint(0, 0));

    const CPixelBuffer& getPixels() const { return pixels; }

  private:
    CPixelBuffer pixels;
};
