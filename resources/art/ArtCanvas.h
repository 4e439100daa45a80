// Drawing helpers shared by the bitmap generator: an image surface that knows how to
// write itself as a PNG, the palette, hinted DejaVu text and a few bevel primitives.
#pragma once

#include <cairo.h>

#include <string>

namespace art
{

struct Rgb
{
    int r, g, b;
};

// Mixes a with b; t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);
void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// Colours named by the editor's design; the meter strips use them exactly.
namespace colour
{
constexpr Rgb green{68, 253, 68};
constexpr Rgb yellow{253, 245, 68};
constexpr Rgb red{254, 2, 2};
constexpr Rgb orange{255, 134, 0};
constexpr Rgb magenta{255, 0, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb aboutBlue{8, 24, 82};

// The window's own palette.
constexpr Rgb ground{76, 90, 108};
constexpr Rgb panel{178, 182, 188};
constexpr Rgb panelLight{218, 221, 225};
constexpr Rgb panelDark{112, 117, 126};
constexpr Rgb panelHeading{150, 155, 163};
constexpr Rgb ink{16, 18, 22};
constexpr Rgb meterBody{14, 15, 17};
} // namespace colour

// The scale every canvas is drawn at: 1 for the editor's bitmaps, 2 for their pictures at twice the size.
// Drawing code works in the 1x pixels either way; Cairo's transformation and fill() scale it.
void setDrawingScale(int scale);
int drawingScale();

// A Cairo image surface of a fixed size (in 1x pixels; the surface holds the drawing scale times as many
// each way). Opaque canvases are written as RGB PNGs, so every pixel has alpha 255 once decoded; the alpha
// canvas is written as an RGBA PNG.
class CCanvas
{
  public:
    CCanvas(int width, int height, bool withAlpha);
    ~CCanvas();
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return image; }
    int width() const { return w; }
    int height() const { return h; }
    int scale() const { return s; }

    // Pixel-exact fill of columns x .. x + width - 1 and rows y .. y + height - 1 (1x pixels).
    void fill(int x, int y, int width, int height, Rgb c);
    // Replaces every (device) pixel whose alpha is below half with the key colour and makes the
    // rest opaque over `under`, so a colour-keyed bitmap gets hard, fringe-free edges.
    void keyOut(Rgb key, Rgb under);
    // Writes the PNG; throws std::runtime_error on failure.
    void save(const std::string& path) const;

  private:
    int w, h;
    int s;
    bool alpha;
    cairo_surface_t* image;
    cairo_t* context;
};

enum class Font
{
    Sans,
    SansBold,
    Condensed,
    CondensedBold,
    BoldOblique,
    Count
};

enum class Align
{
    Left,
    Centre,
    Right
};

// Selects a DejaVu face at a pixel size, hinted for crispness, with grey antialiasing.
void useFont(cairo_t* cr, Font font, double pixelSize);
double textWidth(cairo_t* cr, const char* text);
// Draws text with its baseline on row `baseline`; x is the left edge, centre or right edge
// depending on `align`. The start is snapped to whole pixels so hinted glyphs stay crisp.
void drawText(cairo_t* cr, const char* text, double x, int baseline, Align align, Rgb c, double alpha = 1.0);
// Black print on a grey panel with a faint highlight one row below, as if engraved.
void drawEngraved(cairo_t* cr, const char* text, double x, int baseline, Align align, Rgb ink = colour::ink);

// Bevels on whole pixels around columns x .. x + w - 1 and rows y .. y + h - 1. A raised
// bevel is light on the top and left edges; a sunken one is dark there.
void raisedBevel(CCanvas& canvas, int x, int y, int w, int h, Rgb light, Rgb dark);
void sunkenBevel(CCanvas& canvas, int x, int y, int w, int h, Rgb dark, Rgb light);
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

} // namespace art
