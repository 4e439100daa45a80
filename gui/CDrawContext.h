// Drawing onto a pixel surface: rectangles, lines, text in the numbered fonts, and the bitmap blits.
// Coordinates are the context's own; a context drawing a frame uses window pixels, an off-screen context
// its own (0, 0) at the top left. Everything is clipped to the clip rectangle and the surface.
// A context may have a scale (1 or 2): its coordinates are then layout pixels and the surface holds scale x
// scale device pixels for each of them. Rectangles, lines and points cover the device pixels of the layout
// pixels they name, text is rasterised at scale times its size, and blits take source pixels at the
// context's scale (CBitmap picks its picture drawn for the scale).
// The context also answers for the mouse (buttons, modifiers and position, through its frame), as tracking
// loops inside mouse handlers expect. User-interface thread only.
#pragma once

#include "gui/CFontRenderer.h"
#include "gui/CPixelBuffer.h"
#include "gui/CReferenceCounter.h"
#include "gui/GuiTypes.h"

class CFrame;

class CDrawContext : public CReferenceCounter
{
  public:
    // surface is not owned and must outlive the context; frame (optional) answers mouse queries. scale:
    // device pixels per layout pixel, 1 or 2.
    CDrawContext(CFrame* frame, CPixelBuffer* surface, int scale = 1);

    int getScale() const { return scale; }

    // Lines: lineTo draws from the pen to the point, leaving out the end point, and moves the pen there.
    void moveTo(const CPoint& point) { pen = point; }
    void getLoc(CPoint& where) const { where = pen; }
    void lineTo(const CPoint& point);
    void drawLine(const CPoint& from, const CPoint& to);
    void setLineWidth(CCoord width) { lineWidth = std::max(1, width); }
    CCoord getLineWidth() const { return lineWidth; }
    void setDrawMode(CDrawMode mode) { drawMode = mode; }
    CDrawMode getDrawMode() const { return drawMode; }

    // Stroked: the outermost pixels inside the rectangle in the frame colour and line width. Filled: every
    // pixel of the rectangle in the fill colour.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect);
    void drawPoint(const CPoint& point, const CColor& color);
    CColor getPoint(const CPoint& point) const;

    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }

    // Clip rectangle in context coordinates; reset means the whole surface.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    // Font: one of the numbered fonts, an optional pixel size (0 keeps the font's own) and CTxtFace bits.
    void setFont(CFont font, long size = 0, long style = 0);
    CFont getFont() const { return font; }
    long getFontSize() const { return fontSize; }
    long getFontStyle() const { return fontStyle; }
    // Advance width in layout pixels (the device width divided by the scale, rounded up).
    CCoord getStringWidth(const char* text) const;
    // Draws the text vertically centred in rect and aligned horizontally, clipped to rect. With opaque set,
    // the rectangle is first filled with the fill colour.
    void drawString(const char* text, const CRect& rect, short opaque = false,
                    CHoriTxtAlign align = kCenterText);

    // Mouse state through the frame (0 and the last known position without a frame).
    long getMouseButtons();
    void getMouseLocation(CPoint& where);

    CFrame* getFrame() const { return frame; }
    CPixelBuffer* getSurface() const { return surface; }
    // Surface position = context position + offset.
    void setOffset(const CPoint& o) { offset = o; }
    CPoint getOffset() const { return offset; }

    enum BlitMode
    {
        kBlitCopy,       // pixels as they are, alpha included
        kBlitCopyOpaque, // pixels made opaque
        kBlitColorKey,
        kBlitBlend,            // source alpha times alpha
        kBlitBlendOpaqueSource // source taken as opaque, blended with alpha
    };
    // Copies pixels of src starting at srcOffset into dest (context coordinates). src holds device pixels at
    // the context's scale, so srcOffset (in layout pixels) is scaled like dest. Only the part covered by both
    // the source and the clipped destination is touched.
    void blit(const CPixelBuffer& src, const CRect& dest, const CPoint& srcOffset, BlitMode mode,
              uint32_t key = 0, uint32_t alpha = 255);

  protected:
    // The clip in surface (device) coordinates.
    CRect surfaceClip() const;
    // A rectangle of context coordinates in surface (device) coordinates.
    CRect toSurface(const CRect& rect) const;
    // The font description of the current font at device size.
    CFontDesc deviceFont() const;
    void fillSurfaceRect(CRect rect, const CColor& color);
    void plotSpan(int x0, int x1, int y, const CColor& color, const CRect& clip);

    CFrame* frame;
    CPixelBuffer* surface;
    int scale;
    CPoint offset;
    CPoint pen;
    CRect clipRect;
    CCoord lineWidth = 1;
    CDrawMode drawMode = kCopyMode;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    CFont font = kSystemFont;
    long fontSize = 0;
    long fontStyle = 0;
};
