/*
 * Turns drawing calls in layout coordinates into pixel writes on a surface. Shapes pass through
 * toSurface, which applies offset and scale, and end in fillSurfaceRect, which clips and applies
 * the draw mode; slanted lines do their own scaling first. Text and blits take the same
 * surfaceClip but hand their rows or glyphs to CFontRenderer and PixelOps. Colours, font, pen,
 * clip and offset are state that later calls use, so set them before drawing.
 */
#include "gui/CDrawContext.h"

#include "gui/CFrame.h"

#include <cstdlib>
#include <cstring>

// A scale below 1 becomes 1, because resetClipRect and getStringWidth divide by it.
CDrawContext::CDrawContext(CFrame* aFrame, CPixelBuffer* aSurface, int aScale)
    : frame(aFrame), surface(aSurface), scale(std::max(1, aScale))
{
    if (aSurface)
        resetClipRect();
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect = clip;
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = clipRect;
    return clip;
}

void CDrawContext::resetClipRect()
{
    // Rounded up so a partly covered last layout pixel can still be drawn: 101 device pixels at
    // scale 2 give 51, and surfaceClip trims the excess.
    clipRect = surface ? CRect(0, 0, (surface->getWidth() + scale - 1) / scale,
                               (surface->getHeight() + scale - 1) / scale)
                       : CRect();
    // The clip is kept in context coordinates, so the offset is taken off here and added again by
    // toSurface. A later setOffset therefore moves the clip over the surface as well.
    clipRect.offset(-offset.h, -offset.v);
}

CRect CDrawContext::toSurface(const CRect& rect) const
{
    // The offset is in layout pixels and is added before scaling: left 1 with offset 10 at scale 2
    // lands on device column 22.
    return CRect((rect.left + offset.h) * scale, (rect.top + offset.v) * scale,
                 (rect.right + offset.h) * scale, (rect.bottom + offset.v) * scale);
}

CRect CDrawContext::surfaceClip() const
{
    if (!surface)
        return CRect();
    CRect clip = toSurface(clipRect);
    // fillSurfaceRect and blit write through raw row pointers with no further check; this
    // intersection keeps them inside the surface.
    return clip.bound(surface->bounds());
}

CFontDesc CDrawContext::deviceFont() const
{
    CFontDesc desc = CFontDesc::fromFont(font, fontSize, fontStyle);
    desc.pixelSize *= scale;
    return desc;
}

void CDrawContext::fillSurfaceRect(CRect rect, const CColor& color)
{
    // Without a surface the clip is an empty rectangle, so the return below comes before surface
    // is used.
    rect.bound(surfaceClip());
    if (rect.isEmpty())
        return;
    const uint32_t pixel = color.toPixel();
    const int n = rect.width();
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        uint32_t* dst = surface->row(y) + rect.left;
        switch (drawMode)
        {
        case kCopyMode:
            PixelOps::fillRow(dst, n, pixel);
            break;
        case kOrMode:
            // The mask leaves the destination's alpha byte as it was; the xor mode does the same.
            for (int i = 0; i < n; ++i)
                dst[i] |= (pixel & 0x00FFFFFFu);
            break;
        case kXorMode:
            for (int i = 0; i < n; ++i)
                dst[i] ^= (pixel & 0x00FFFFFFu);
            break;
        }
    }
}

void CDrawContext::fillRect(const CRect& rect)
{
    CRect r = rect;
    r.normalize();
    fillSurfaceRect(toSurface(r), fillColor);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    CRect r = rect;
    r.normalize();
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
        fillRect(r);
    if (style == kDrawFilled)
        return;
    // Capped at half the shorter side, rounded up, so strips stay inside the rectangle: line width
    // 5 in a 6 x 4 rectangle becomes 2.
    const int w = std::min({lineWidth, (r.width() + 1) / 2, (r.height() + 1) / 2});
    if (w <= 0)
        return;
    fillSurfaceRect(toSurface(CRect(r.left, r.top, r.right, r.top + w)), frameColor);
    fillSurfaceRect(toSurface(CRect(r.left, r.bottom - w, r.right, r.bottom)), frameColor);
    // The side strips run between the top and bottom ones, so they do not paint the corners a
    // second time, which would show in xor mode.
    fillSurfaceRect(toSurface(CRect(r.left, r.top + w, r.left + w, r.bottom - w)), frameColor);
    fillSurfaceRect(toSurface(CRect(r.right - w, r.top + w, r.right, r.bottom - w)), frameColor);
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    fillSurfaceRect(toSurface(CRect(point.h, point.v, point.h + 1, point.v + 1)), color);
}

CColor CDrawContext::getPoint(const CPoint& point) const
{
    // Reads the top left device pixel of the layout pixel. The test below is against the surface,
    // not the clip, so clipped-out points can be read.
    const int x = (point.h + offset.h) * scale;
    const int y = (point.v + offset.v) * scale;
    if (!surface || !surface->bounds().pointInside(CPoint(x, y)))
        return kTransparentCColor;
    return surface->getColor(x, y);
}

void CDrawContext::lineTo(const CPoint& point)
{
    drawLine(pen, point);
    pen = point;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    // Square pen of lineWidth pixels, centred on the ideal line (the extra pixel of an even width goes
    // down and right); the end point itself is left out. Straight lines cover whole layout pixels; a slanted
    // one is stepped in device pixels with a pen of lineWidth x scale.
    const int before = (lineWidth - 1) / 2;
    const int ax = from.h + offset.h;
    const int ay = from.v + offset.v;
    const int bx = to.h + offset.h;
    const int by = to.v + offset.v;
    if (ay == by)
    {
        // Keeps the start and drops the end in both directions: 4 to 10 covers 4 to 9, and 10 to 4
        // covers 5 to 10. Equal points give an empty span.
        const int a = std::min(ax, bx + (bx < ax ? 1 : 0));
        const int b = std::max(ax + (bx < ax ? 1 : 0), bx);
        fillSurfaceRect(CRect(a * scale, (ay - before) * scale, b * scale, (ay - before + lineWidth) * scale),
                        frameColor);
        return;
    }
    if (ax == bx)
    {
        const int a = std::min(ay, by + (by < ay ? 1 : 0));
        const int b = std::max(ay + (by < ay ? 1 : 0), by);
        fillSurfaceRect(CRect((ax - before) * scale, a * scale, (ax - before + lineWidth) * scale, b * scale),
                        frameColor);
        return;
    }
    const int penWidth = lineWidth * scale;
    const int penBefore = before * scale;
    int x0 = ax * scale;
    int y0 = ay * scale;
    const int x1 = bx * scale;
    const int y1 = by * scale;
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // Bresenham stepping with dy held negative, so one error term serves both axes. From (0, 0) to
    // (4, 2) it starts at 2 and plots (0, 0), (1, 1), (2, 1) and (3, 2), then stops at the end
    // point.
    int err = dx + dy;
    while (x0 != x1 || y0 != y1)
    {
        fillSurfaceRect(
            CRect(x0 - penBefore, y0 - penBefore, x0 - penBefore + penWidth, y0 - penBefore + penWidth),
            frameColor);
        // Taken once before either step, so both tests judge the same error and a diagonal move is
        // possible.
        const int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void CDrawContext::setFont(CFont f, long size, long style)
{
    font = f;
    fontSize = size;
    fontStyle = style;
}

CCoord CDrawContext::getStringWidth(const char* text) const
{
    // Measured at device size and rounded up, so the text fits the result: 15 device pixels at
    // scale 2 give 8.
    return (CFontRenderer::textWidth(text, deviceFont()) + scale - 1) / scale;
}

void CDrawContext::drawString(const char* text, const CRect& rect, short opaque, CHoriTxtAlign align)
{
    if (!surface)
        return;
    CRect r = rect;
    r.normalize();
    // Filled before the text is checked, so an empty string still clears its rectangle.
    if (opaque)
        fillRect(r);
    if (!text || !*text)
        return;
    // Placed in device pixels, so the text sits as well at every scale.
    const CFontDesc desc = deviceFont();
    const CFontRenderer::Metrics m = CFontRenderer::metrics(desc);
    const int width = CFontRenderer::textWidth(text, desc);
    const CRect d = toSurface(r);
    int x = d.left;
    if (align == kCenterText)
        x = d.left + (d.width() - width) / 2;
    else if (align == kRightText)
        x = d.right - width;
    // With top 0, height 20, a font height of 12 and ascent 9, the baseline is 0 + 4 + 9 = 13.
    const int baseline = d.top + (d.height() - m.height()) / 2 + m.ascent;
    CRect clip = d;
    clip.bound(surfaceClip());
    CFontRenderer::drawText(*surface, clip, x, baseline, text, desc, fontColor.toPixel());
}

long CDrawContext::getMouseButtons()
{
    // Without a frame no button counts as down, so a loop waiting for release ends.
    return frame ? frame->getCurrentMouseButtons() : 0;
}

void CDrawContext::getMouseLocation(CPoint& where)
{
    if (frame)
        frame->getCurrentMouseLocation(where);
    where.offset(-offset.h, -offset.v);
}

void CDrawContext::blit(const CPixelBuffer& src, const CRect& dest, const CPoint& srcOffset, BlitMode mode,
                        uint32_t key, uint32_t alpha)
{
    if (!surface || src.isEmpty())
        return;
    CRect d = dest;
    d.normalize();
    d = toSurface(d);
    const CPoint from(srcOffset.h * scale, srcOffset.v * scale);
    // The part of the source the destination asks for, placed in surface coordinates.
    CRect s(from.h, from.v, from.h + d.width(), from.v + d.height());
    // Example at scale 1: dest (10, 10, 30, 20), offset (5, 0) and a 15 x 8 source cut s to (5, 0,
    // 15, 8), so target is (10, 10, 20, 18). A negative offset moves target right or down by the
    // part the source lacks.
    s.bound(src.bounds());
    CRect target(d.left + (s.left - from.h), d.top + (s.top - from.v), 0, 0);
    target.right = target.left + s.width();
    target.bottom = target.top + s.height();
    CRect clipped = target;
    clipped.bound(surfaceClip());
    if (clipped.isEmpty())
        return;
    // Whatever the clip removes at the left or top is skipped in the source too: if clipping
    // starts target at 12 instead of 10, sx goes from 5 to 7.
    const int sx = s.left + (clipped.left - target.left);
    const int sy = s.top + (clipped.top - target.top);
    const int n = clipped.width();
    // When the source lies above the destination, walking down would overwrite rows still to be
    // read: moving rows down by 2 would replace row 2 before it is copied to row 4.
    if (surface == &src && mode == kBlitCopy && sy < clipped.top)
    {
        // Overlapping copy within one surface: walk the rows upwards.
        for (int y = clipped.bottom - 1; y >= clipped.top; --y)
            PixelOps::copyRow(surface->row(y) + clipped.left, src.row(sy + (y - clipped.top)) + sx, n);
        return;
    }
    for (int y = clipped.top; y < clipped.bottom; ++y)
    {
        uint32_t* out = surface->row(y) + clipped.left;
        const uint32_t* in = src.row(sy + (y - clipped.top)) + sx;
        switch (mode)
        {
        case kBlitCopy:
            PixelOps::copyRow(out, in, n);
            break;
        case kBlitCopyOpaque:
            PixelOps::copyRowOpaque(out, in, n);
            break;
        case kBlitColorKey:
            PixelOps::colorKeyRow(out, in, n, key);
            break;
        case kBlitBlend:
            PixelOps::blendRow(out, in, n, alpha);
            break;
        case kBlitBlendOpaqueSource:
            PixelOps::blendRowOpaque(out, in, n, alpha);
            break;
        }
    }
}
