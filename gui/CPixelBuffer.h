// A block of 32-bit pixels (0xAARRGGBB words, see CColor::toPixel) with its own storage, and the pixel loops
// every drawing operation ends in. Rows are contiguous, so copies run as one memcpy per row; the colour-key
// and blending loops are plain per-pixel integer arithmetic that compilers vectorise.
#pragma once

#include "gui/GuiTypes.h"

#include <cstdint>
#include <vector>

class CPixelBuffer
{
  public:
    CPixelBuffer() = default;
    // Allocates width x height pixels set to fill.
    CPixelBuffer(int width, int height, uint32_t fill = 0xFF000000u);

    void resize(int width, int height, uint32_t fill = 0xFF000000u);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    CRect bounds() const { return CRect(0, 0, width, height); }

    uint32_t* row(int y) { return pixels.data() + size_t(y) * size_t(width); }
    const uint32_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
    uint32_t* data() { return pixels.data(); }
    const uint32_t* data() const { return pixels.data(); }

    uint32_t getPixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, uint32_t p) { row(y)[x] = p; }
    CColor getColor(int x, int y) const { return CColor::fromPixel(getPixel(x, y)); }

  private:
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

namespace PixelOps
{

// Exact round(x / 255) for x in 0 ... 255 * 255.
inline uint32_t div255(uint32_t x)
{
    return ((x + 128) * 257) >> 16;
}

// source over destination with the source's own alpha scaled by alpha (0 ... 255). The result is opaque
// where the destination was.
inline uint32_t blendPixel(uint32_t dst, uint32_t src, uint32_t alpha)
{
    const uint32_t a = div255((src >> 24) * alpha);
    const uint32_t ia = 255 - a;
    const uint32_t r = div255(((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * ia);
    const uint32_t g = div255(((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * ia);
    const uint32_t b = div255((src & 0xFF) * a + (dst & 0xFF) * ia);
    const uint32_t da = dst >> 24;
    const uint32_t outA = a + div255(da * ia);
    return (outA << 24) | (r << 16) | (g << 8) | b;
}

// Row loops: n pixels from src to dst.
void copyRow(uint32_t* dst, const uint32_t* src, int n);
// Copies with the alpha set to opaque.
void copyRowOpaque(uint32_t* dst, const uint32_t* src, int n);
// Pixels whose colour (alpha ignored) equals key leave dst unchanged.
void colorKeyRow(uint32_t* dst, const uint32_t* src, int n, uint32_t key);
// Blends with the source alpha times alpha / 255.
void blendRow(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha);
// Blends with alpha / 255, taking every source pixel as opaque.
void blendRowOpaque(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha);
// Blends one colour (with its own alpha) over n pixels.
void fillRow(uint32_t* dst, int n, uint32_t color);

} // namespace PixelOps
