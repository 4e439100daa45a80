/*
 * Allocates the pixel block and runs the row loops, which work on bare pointers and leave clipping
 * to the caller.
 */
#include "gui/CPixelBuffer.h"

#include <cstring>

CPixelBuffer::CPixelBuffer(int aWidth, int aHeight, uint32_t fill)
{
    resize(aWidth, aHeight, fill);
}

void CPixelBuffer::resize(int w, int h, uint32_t fill)
{
    width = std::max(0, w);
    height = std::max(0, h);
    // Earlier contents are lost, and pointers obtained from row or data may no longer hold.
    pixels.assign(size_t(width) * size_t(height), fill);
}

namespace PixelOps
{

void copyRow(uint32_t* dst, const uint32_t* src, int n)
{
    // A negative count would become a huge size_t. memmove allows the rows to overlap.
    if (n > 0)
        std::memmove(dst, src, size_t(n) * sizeof(uint32_t));
}

void copyRowOpaque(uint32_t* dst, const uint32_t* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] | 0xFF000000u;
}

void colorKeyRow(uint32_t* dst, const uint32_t* src, int n, uint32_t key)
{
    key &= 0x00FFFFFFu;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t s = src[i];
        dst[i] = ((s & 0x00FFFFFFu) == key) ? dst[i] : (s | 0xFF000000u);
    }
}

void blendRow(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha)
{
    for (int i = 0; i < n; ++i)
        dst[i] = blendPixel(dst[i], src[i], alpha);
}

void blendRowOpaque(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha)
{
    for (int i = 0; i < n; ++i)
        dst[i] = blendPixel(dst[i], src[i] | 0xFF000000u, alpha);
}

void fillRow(uint32_t* dst, int n, uint32_t color)
{
    // Blending an opaque colour yields that colour, so a plain fill gives the same result.
    if ((color >> 24) == 255)
    {
        std::fill(dst, dst + std::max(0, n), color);
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = blendPixel(dst[i], color, 255);
}

} // namespace PixelOps
