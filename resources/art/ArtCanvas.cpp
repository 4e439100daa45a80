/*
 * Canvases are pixel surfaces reached in two ways: Cairo calls go through a context scaled so that
 * callers work in 1x pixels, while fill and keyOut write the surface memory directly in device
 * pixels. The drawing scale is shared state that a canvas reads once, when it is constructed, so
 * it has to be set first. Text depends on the font last selected on the same context, so useFont
 * comes before measuring or drawing. Font faces are opened on first use and cached for all
 * canvases.
 */
#include "ArtCanvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <stdexcept>

namespace art
{

// Rounds to the nearest integer and does not clamp t: a channel of 68 mixed with 255 at 0.55 is
// 170.85, so 171.
Rgb mix(Rgb a, Rgb b, double t)
{
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

void setColour(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

namespace
{
// Changing this leaves existing canvases alone, as each keeps its own copy in s.
int currentScale = 1;
}

void setDrawingScale(int scale)
{
    currentScale = scale;
}

int drawingScale()
{
    return currentScale;
}

// The surface size uses w, h and s, so those members must stay declared before image, and image
// before context.
CCanvas::CCanvas(int width, int height, bool withAlpha)
    : w(width), h(height), s(currentScale), alpha(withAlpha),
      image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * s, h * s)), context(cairo_create(image))
{
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create an image surface");
    cairo_scale(context, s, s);
}

CCanvas::~CCanvas()
{
    cairo_destroy(context);
    cairo_surface_destroy(image);
}

// Overwrites rather than blends, and ignores any clip or transformation set on the context.
void CCanvas::fill(int x, int y, int width, int height, Rgb c)
{
    // Pending Cairo drawing must reach memory before direct access; the mark_dirty at the end
    // tells Cairo that the pixels changed.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // ARGB32 keeps alpha in the top byte and premultiplies the colours; at alpha 255 they stay as
    // they are, so (8, 24, 82) becomes 0xff081852.
    const std::uint32_t pixel = 0xff000000u | (static_cast<std::uint32_t>(c.r) << 16) |
                                (static_cast<std::uint32_t>(c.g) << 8) | static_cast<std::uint32_t>(c.b);
    // Clamping happens in 1x pixels before scaling, so a rectangle outside the canvas gives an
    // empty loop. At scale 2, row 142 with height 1 covers device rows 284 and 285.
    for (int row = std::max(y, 0) * s; row < std::min(y + height, h) * s; ++row)
    {
        auto* line = reinterpret_cast<std::uint32_t*>(data + row * stride);
        for (int col = std::max(x, 0) * s; col < std::min(x + width, w) * s; ++col)
            line[col] = pixel;
    }
    cairo_surface_mark_dirty(image);
}

void CCanvas::keyOut(Rgb key, Rgb under)
{
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < h * s; ++row)
    {
        auto* line = reinterpret_cast<std::uint32_t*>(data + row * stride);
        for (int col = 0; col < w * s; ++col)
        {
            const std::uint32_t p = line[col];
            const int a = static_cast<int>(p >> 24);
            if (a < 128)
            {
                line[col] = 0xff000000u | (key.r << 16) | (key.g << 8) | key.b;
                continue;
            }
            // Premultiplied source over the opaque `under` colour.
            const int inv = 255 - a;
            // The source is already multiplied by its alpha, so only `under` is weighted, with 127
            // added to round to nearest. With a = 200 and under.r = 178, the added part is (178 *
            // 55 + 127) / 255 = 38.
            const int r = static_cast<int>((p >> 16) & 0xff) + (under.r * inv + 127) / 255;
            const int g = static_cast<int>((p >> 8) & 0xff) + (under.g * inv + 127) / 255;
            const int b = static_cast<int>(p & 0xff) + (under.b * inv + 127) / 255;
            line[col] = 0xff000000u | (std::min(r, 255) << 16) | (std::min(g, 255) << 8) | std::min(b, 255);
        }
    }
    cairo_surface_mark_dirty(image);
}

void CCanvas::save(const std::string& path) const
{
    cairo_surface_flush(image);
    cairo_status_t status;
    if (alpha)
    {
        status = cairo_surface_write_to_png(image, path.c_str());
    }
    else
    {
        // An RGB24 surface is written without an alpha channel.
        cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * s, h * s);
        cairo_t* cr = cairo_create(flat);
        // Black goes down first, so pixels left partly transparent are blended over black.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        // This context has no scaling, so the image is copied one device pixel to one.
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        status = cairo_surface_write_to_png(flat, path.c_str());
        cairo_surface_destroy(flat);
    }
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
}

namespace
{

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Indexed by the Font value, so the order must match the enum; a missing entry would be a null
// pointer.
constexpr std::array<const char*, static_cast<int>(Font::Count)> kFontFiles = {
    "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
    "DejaVuSans-BoldOblique.ttf"};

// The faces live as long as the program; Cairo keeps its own references to them.
cairo_font_face_t* fontFace(Font font)
{
    static FT_Library library = nullptr;
    static std::array<cairo_font_face_t*, static_cast<int>(Font::Count)> faces{};
    const int index = static_cast<int>(font);
    if (faces[index])
        return faces[index];
    if (!library)
    {
        if (FT_Init_FreeType(&library) != 0)
            throw std::runtime_error("cannot start FreeType");
        // The classic TrueType interpreter also hints horizontally, which snaps the vertical
        // stems of small captions to whole pixels.
        FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
        // The result is ignored, so if FreeType refuses the setting, its default interpreter is
        // used.
        FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
    }
    FT_Face face = nullptr;
    const std::string path = std::string(kFontDir) + kFontFiles[index];
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot open the font " + path);
    // Cached only after the file has opened, so a failed call leaves the slot empty and a later
    // one tries again.
    faces[index] = cairo_ft_font_face_create_for_ft_face(face, 0);
    return faces[index];
}

} // namespace

// The size is in 1x pixels and so is the hinting threshold below: an 8 pixel caption is fully
// hinted at scale 2 as well, where it is 16 device pixels high.
void useFont(cairo_t* cr, Font font, double pixelSize)
{
    cairo_set_font_face(cr, fontFace(font));
    cairo_set_font_size(cr, pixelSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Full hinting keeps small captions crisp; at title sizes it thins the bold stems, so
    // larger text gets only light vertical hinting.
    cairo_font_options_set_hint_style(options,
                                      pixelSize < 12 ? CAIRO_HINT_STYLE_FULL : CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double textWidth(cairo_t* cr, const char* text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // The advance, unlike the inked width, includes the side bearings and trailing spaces.
    return extents.x_advance;
}

void drawText(cairo_t* cr, const char* text, double x, int baseline, Align align, Rgb c, double alpha)
{
    double left = x;
    if (align == Align::Centre)
        left = x - textWidth(cr, text) / 2.0;
    else if (align == Align::Right)
        left = x - textWidth(cr, text);
    setColour(cr, c, alpha);
    // Rounds in 1x pixels: text 51 wide centred on 30 would start at 4.5 and starts at 5.
    cairo_move_to(cr, std::round(left), baseline);
    cairo_show_text(cr, text);
}

void drawEngraved(cairo_t* cr, const char* text, double x, int baseline, Align align, Rgb ink)
{
    // The highlight goes first so that the ink covers it where they overlap.
    drawText(cr, text, x, baseline + 1, align, colour::white, 0.35);
    drawText(cr, text, x, baseline, align, ink);
}

// The dark edges are drawn last, so the top-right and bottom-left corners take the dark colour.
void raisedBevel(CCanvas& canvas, int x, int y, int w, int h, Rgb light, Rgb dark)
{
    canvas.fill(x, y, w, 1, light);
    canvas.fill(x, y, 1, h, light);
    canvas.fill(x, y + h - 1, w, 1, dark);
    canvas.fill(x + w - 1, y, 1, h, dark);
}

void sunkenBevel(CCanvas& canvas, int x, int y, int w, int h, Rgb dark, Rgb light)
{
    // Swapping the colours also swaps those two shared corners, which here end up light.
    raisedBevel(canvas, x, y, w, h, dark, light);
}

// The gradient stays behind as the context's source, so callers set their own colour before
// drawing on.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(pattern, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(pattern, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Only adds a path; the caller fills or clips it. The straight sides are the lines cairo_arc adds
// from the end of the previous arc, so the corners must stay in this order.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + radius, y + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

} // namespace art
