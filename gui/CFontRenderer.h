// Text rasterising for the kit: FreeType with DejaVu Sans, Sans Bold and Sans Condensed embedded in the
// library, hinted and antialiased, with a glyph cache per face and pixel size. Texts are 8-bit in the Windows
// Latin-1 code page (0xBB is the right guillemet). Thread-safe (one lock around the shared FreeType state);
// allocates when a size or glyph is first used.
#pragma once

#include "gui/CPixelBuffer.h"
#include "gui/GuiTypes.h"

struct CFontDesc
{
    int pixelSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool condensed = false; // DejaVu Sans Condensed, unless bold

    // The numbered font with an optional size override (size > 0) and a CTxtFace mask.
    static CFontDesc fromFont(CFont font, long size = 0, long style = 0);
};

namespace CFontRenderer
{

struct Metrics
{
    int ascent = 0;  // pixels above the baseline
    int descent = 0; // pixels below the baseline
    int height() const { return ascent + descent; }
};

Metrics metrics(const CFontDesc& font);
// Advance width of the text in pixels.
int textWidth(const char* text, const CFontDesc& font);
// Width of the first count bytes of the text.
int textWidth(const char* text, int count, const CFontDesc& font);
// Draws the text with its baseline start at (x, baseline) in surface coordinates, only inside clip
// (surface coordinates, already bounded by the surface).
void drawText(CPixelBuffer& surface, const CRect& clip, int x, int baseline, const char* text,
              const CFontDesc& font, uint32_t color);

} // namespace CFontRenderer
