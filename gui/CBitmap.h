// A picture in memory: 32-bit pixels with alpha, from a PNG resource or made empty in memory.
// Drawn plainly, colour-keyed (pixels of the transparent colour, magenta by default, are left out) or
// alpha-blended, from any source offset. Reference counted: every view that draws a bitmap remembers it.
// Sizes and offsets are layout pixels. Drawn into a context of scale 2, a bitmap uses its picture drawn at
// twice the size, from the scaled resource provider; without one (an in-memory bitmap, or no such
// resource) its pixels are doubled.
//
// A bitmap made from a resource number costs nothing until it is first drawn or asked for its pixels: only
// then is the PNG decoded, and only at the scale asked for. Decoded pictures are shared by every bitmap of
// the process that shows the same resource bytes at the same scale (several plug-in instances, reopened
// windows) and freed with the last bitmap holding them (SharedPictures). Asking for the size reads only the
// PNG header.
// A bitmap object belongs to one user-interface thread; bitmaps of different editors may live on different
// threads, since the shared pictures are immutable and their store is locked.
#pragma once

#include "gui/CPixelBuffer.h"
#include "gui/CReferenceCounter.h"
#include "gui/GuiTypes.h"

#include <cstddef>
#include <memory>

class CDrawContext;

class CBitmap : public CReferenceCounter
{
  public:
    // Looks the PNG bytes up through the resource provider; they are decoded on first use. A missing or
    // unreadable resource gives an empty bitmap (isLoaded() false, size 0 x 0) that draws nothing.
    explicit CBitmap(int resourceId);
    // An in-memory bitmap of the given size, opaque black.
    CBitmap(CCoord width, CCoord height);
    // Decodes PNG bytes held by the caller now (copied; the caller keeps ownership).
    CBitmap(const unsigned char* pngData, size_t size);

    // Installs the function that maps resource numbers to PNG bytes; the bytes must outlive every bitmap.
    // Call once, before the first bitmap is made from a resource number.
    using ResourceProvider = const unsigned char* (*)(int resourceId, size_t* size);
    static void setResourceProvider(ResourceProvider provider);
    // The same for the pictures of a resource drawn at a scale above 1 (nullptr when there is none).
    using ScaledResourceProvider = const unsigned char* (*)(int resourceId, int scale, size_t* size);
    static void setScaledResourceProvider(ScaledResourceProvider provider);

    // Decodes a resource bitmap on the first call.
    bool isLoaded() const { return !getPixels().isEmpty(); }
    int getResourceId() const { return resourceId; }
    // From the PNG header until the bitmap is decoded, from its pixels after.
    CCoord getWidth() const;
    CCoord getHeight() const;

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

    // The pixels at scale 1 (a resource bitmap decodes them on the first call).
    const CPixelBuffer& getPixels() const;
    // The pixels to write: the bitmap's own (a copy, the first time, of pixels shared with other bitmaps).
    // Forgets the pictures made for other scales.
    CPixelBuffer& editPixels();
    // The device pixels for a context of the given scale (1 or 2).
    const CPixelBuffer& pixelsFor(int scale) const;
    // Whether the picture for the scale came from a resource drawn at that size (not doubled pixels).
    bool hasOwnPicture(int scale) const;

  private:
    using Picture = std::shared_ptr<const CPixelBuffer>;

    const unsigned char* png = nullptr; // the resource's bytes, decoded on first use
    size_t pngSize = 0;
    mutable bool decoded = false; // picture holds what the resource gave (maybe nothing)
    mutable Picture picture;      // scale 1: shared with other bitmaps unless ownPixels is set
    std::shared_ptr<CPixelBuffer> ownPixels;
    mutable Picture scaled; // the picture for scaledFor, made on first use
    mutable int scaledFor = 0;
    mutable bool scaledFromResource = false;
    mutable CCoord headerWidth = -1, headerHeight = -1; // -1: header not read yet
    int resourceId = -1;
    CColor transparentColor = kMagentaCColor;
    bool noAlpha = true;

    void readHeader() const;
};

// The process's store of decoded resource pictures. Thread-safe: decoding holds the store's lock, so
// editors opening on two threads at once decode each picture once and share it.
namespace SharedPictures
{
// The picture of the PNG bytes, its pixels enlarged enlarge times (1: as decoded); nullptr if the bytes do
// not decode. Every caller asking for the same bytes and enlargement while one holds the result gets the
// same picture.
std::shared_ptr<const CPixelBuffer> find(const unsigned char* png, size_t size, int enlarge = 1);
// Pictures held by some bitmap now (for tests and measurements).
size_t liveCount();
} // namespace SharedPictures
