// A picture in memory: 32-bit pixels with alpha, decoded once from a PNG resource or made empty in memory.
// Drawn plainly, colour-keyed (pixels of the transparent colour, magenta by default, are left out) or
// alpha-blended, from any source offset. Reference counted: every view that draws a bitmap remembers it.
// Sizes and offsets are layout pixels. Drawn into a context of scale 2, a bitmap uses its picture drawn at
// twice the size, decoded from the scaled resource provider on first use; without one (an in-memory bitmap,
// or no such resource) its pixels are doubled. User-interface thread only.
#pragma once

#include "gui/CPixelBuffer.h"
#include "gui/CReferenceCounter.h"
#include "gui/GuiTypes.h"

#include <cstddef>

class CDrawContext;

class CBitmap : public CReferenceCounter
{
  public:
    // Looks the PNG bytes up through the resource provider and decodes them. A missing or unreadable
    // resource gives an empty bitmap (isLoaded() false, size 0 x 0) that draws nothing.
    explicit CBitmap(int resourceId);
    // An in-memory bitmap of the given size, opaque black.
    CBitmap(CCoord width, CCoord height);
    // Decodes PNG bytes held by the caller (copied; the caller keeps ownership).
    CBitmap(const unsigned char* pngData, size_t size);

    // Installs the function that maps resource numbers to PNG bytes; the bytes must outlive every bitmap.
    // Call once, before the first bitmap is made from a resource number.
    using ResourceProvider = const unsigned char* (*)(int resourceId, size_t* size);
    static void setResourceProvider(ResourceProvider provider);
    // The same for the pictures of a resource drawn at a scale above 1 (nullptr when there is none).
    using ScaledResourceProvider = const unsigned char* (*)(int resourceId, int scale, size_t* size);
    static void setScaledResourceProvider(ScaledResourceProvider provider);

    bool isLoaded() const { return !pixels.isEmpty(); }
    int getResourceId() const { return resourceId; }
    CCoord getWidth() const { return pixels.getWidth(); }
    CCoord getHeight() const { return pixels.getHeight(); }

    // Draws the bitmap's pixels from offset into rect (clipped to the bitmap and the context). Opaque copy
    // while "no alpha" is set (the default), otherwise blended with each pixel's alpha.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, leaving out the pixels of the transparent colour.
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // Blends the pixels with alpha / 255 (times each pixel's own alpha unless "no alpha" is set).
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                        unsigned char alpha = 128);

    void setTransparentColor(const CColor& color) { transparentColor = color; }
    CColor getTransparentColor() const { return transparentColor; }
    // true: the alpha channel is ignored by draw; false: draw blends with it.
    void setNoAlpha(bool state) { noAlpha = state; }
    bool getNoAlpha() const { return noAlpha; }

    // The pixels at scale 1. The writable access forgets the pictures made for other scales.
    CPixelBuffer& getPixels()
    {
        scaledFor = 0;
        return pixels;
    }
    const CPixelBuffer& getPixels() const { return pixels; }
    // The device pixels for a context of the given scale (1 or 2).
    const CPixelBuffer& pixelsFor(int scale) const;
    // Whether the picture for the scale came from a resource drawn at that size (not doubled pixels).
    bool hasOwnPicture(int scale) const;

  private:
    CPixelBuffer pixels;
    mutable CPixelBuffer scaled; // the picture for scaledFor, made on first use
    mutable int scaledFor = 0;
    mutable bool scaledFromResource = false;
    int resourceId = -1;
    CColor transparentColor = kMagentaCColor;
    bool noAlpha = true;
};
