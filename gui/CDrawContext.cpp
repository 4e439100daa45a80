#include "gui/CDrawContext.h"

#include "gui/CFrame.h"

#include <cstdlib>
#include <cstring>

CDrawContext::CDrawContext(CFrame* frame, CPixelBuffer* surface) : frame(frame), surface(surface)
{
    if (surface)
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
    clipRect = surface ? surface->bounds() : CRect();
    clipRect.offset(-offset.h, -offset.v);
}

CRect CDrawContext::surfaceClip() const
{
    if (!surface)
        return CRect();
    CRect clip = clipRect;
    clip.offset(offset.h, offset.v);
    return clip.bound(surface->bounds());
}

void CDrawContext::fillSurfaceRect(CRect rect, const CColor& color)
{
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
    r.offset(offset.h, offset.v);
    fillSurfaceRect(r, fillColor);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    CRect r = rect;
    r.normalize();
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
        fillRect(r);
    if (style == kDrawFilled)
        return;
    r.offset(offset.h, offset.v);
    const int w = std::min({lineWidth, (r.width() + 1) / 2, (r.height() + 1) / 2});
    if (w <= 0)
        return;
    fillSurfaceRect(CRect(r.left, r.top, r.right, r.top + w), frameColor);
    fillSurfaceRect(CRect(r.left, r.bottom - w, r.right, r.bottom), frameColor);
    fillSurfaceRect(CRect(r.left, r.top + w, r.left + w, r.bottom - w), frameColor);
    fillSurfaceRect(CRect(r.right - w, r.top + w, r.right, r.bottom - w), frameColor);
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    fillSurfaceRect(CRect(point.h, point.v, point.h + 1, point.v + 1).offset(offset.h, offset.v), color);
}

CColor CDrawContext::getPoint(const CPoint& point) const
{
    const int x = point.h + offset.h;
    const int y = point.v + offset.v;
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
    // down and right); the end point itself is left out.
    const int before = (lineWidth - 1) / 2;
    int x0 = from.h + offset.h;
    int y0 = from.v + offset.v;
    const int x1 = to.h + offset.h;
    const int y1 = to.v + offset.v;
    if (y0 == y1)
    {
        const int a = std::min(x0, x1 + (x1 < x0 ? 1 : 0));
        const int b = std::max(x0 + (x1 < x0 ? 1 : 0), x1);
        fillSurfaceRect(CRect(a, y0 - before, b, y0 - before + lineWidth), frameColor);
        return;
    }
    if (x0 == x1)
    {
        const int a = std::min(y0, y1 + (y1 < y0 ? 1 : 0));
        const int b = std::max(y0 + (y1 < y0 ? 1 : 0), y1);
        fillSurfaceRect(CRect(x0 - before, a, x0 - before + lineWidth, b), frameColor);
        return;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1)
    {
        fillSurfaceRect(CRect(x0 - before, y0 - before, x0 - before + lineWidth, y0 - before + lineWidth),
                        frameColor);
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
    return CFontRenderer::textWidth(text, CFontDesc::fromFont(font, fontSize, fontStyle));
}

void CDrawContext::drawString(const char* text, const CRect& rect, short opaque, CHoriTxtAlign align)
{
    if (!surface)
        return;
    CRect r = rect;
    r.normalize();
    if (opaque)
        fillRect(r);
    if (!text || !*text)
        return;
    const CFontDesc desc = CFontDesc::fromFont(font, fontSize, fontStyle);
    const CFontRenderer::Metrics m = CFontRenderer::metrics(desc);
    const int width = CFontRenderer::textWidth(text, desc);
    int x = r.left;
    if (align == kCenterText)
        x = r.left + (r.width() - width) / 2;
    else if (align == kRightText)
        x = r.right - width;
    const int baseline = r.top + (r.height() - m.height()) / 2 + m.ascent;
    CRect clip = r;
    clip.offset(offset.h, offset.v);
    clip.bound(surfaceClip());
    CFontRenderer::drawText(*surface, clip, x + offset.h, baseline + offset.v, text, desc,
                            fontColor.toPixel());
}

long CDrawContext::getMouseButtons()
{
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
    // The part of the source the destination asks for, placed in surface coordinates.
    CRect s(srcOffset.h, srcOffset.v, srcOffset.h + d.width(), srcOffset.v + d.height());
    s.bound(src.bounds());
    CRect target(d.left + (s.left - srcOffset.h), d.top + (s.top - srcOffset.v), 0, 0);
    target.right = target.left + s.width();
    target.bottom = target.top + s.height();
    target.offset(offset.h, offset.v);
    CRect clipped = target;
    clipped.bound(surfaceClip());
    if (clipped.isEmpty())
        return;
    const int sx = s.left + (clipped.left - target.left);
    const int sy = s.top + (clipped.top - target.top);
    const int n = clipped.width();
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
