// A drawing context with a surface of its own, for flicker-free drawing of a control: draw into it in its
// own coordinates, then copyFrom puts the result into the window. Its surface has the scale of the frame it
// is made for (or the one given), so what it holds copies pixel for pixel into that frame's contexts.
// Allocates its surface at construction. User-interface thread only.
#pragma once

#include "gui/CDrawContext.h"

class CBitmap;

class COffscreenContext : public CDrawContext
{
  public:
    // A width x height surface (layout pixels) filled with backgroundColor; frame (optional) answers mouse
    // queries. scale 0 takes the frame's scale (1 without a frame).
    COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                      const CColor& backgroundColor = kBlackCColor, int scale = 0);
    // A surface holding a copy of the bitmap's pixels at the context's scale.
    COffscreenContext(CDrawContext* context, CBitmap* bitmap);

    // Size in layout pixels.
    CCoord getWidth() const { return pixels.getWidth() / getScale(); }
    CCoord getHeight() const { return pixels.getHeight() / getScale(); }

    // Copies this surface, starting at srcOffset, into destRect of the destination context.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint(0, 0));
    // Copies srcRect of this surface into the destination context with its top left at destOffset.
    void copyTo(CDrawContext* dest, const CRect& srcRect, const CPoint& destOffset = CPoint(0, 0));

    // The device pixels.
    const CPixelBuffer& getPixels() const { return pixels; }

  private:
    CPixelBuffer pixels;
};
