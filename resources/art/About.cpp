// The about picture (207, 410 x 230). The about view prints the version and build lines in
// white over rows 160 to 200 on the fill colour (8, 24, 82), so the picture is exactly that
// colour from row 150 down, apart from the mark in the bottom-right corner.
#include "ArtCanvas.h"
#include "ArtWriters.h"

#include <numbers>

namespace art
{
namespace
{

constexpr int kWidth = 410;
constexpr int kHeight = 230;
constexpr int kCalmFrom = 150;

void dot(cairo_t* cr, double x, double y, Rgb c)
{
    const double radius = 6.5;
    cairo_pattern_t* shade = cairo_pattern_create_radial(x - 2, y - 2.5, 0.5, x, y, radius);
    const Rgb light = mix(c, colour::white, 0.55);
    const Rgb dark = mix(c, colour::black, 0.35);
    cairo_pattern_add_color_stop_rgb(shade, 0, light.r / 255.0, light.g / 255.0, light.b / 255.0);
    cairo_pattern_add_color_stop_rgb(shade, 0.45, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_pattern_add_color_stop_rgb(shade, 1, dark.r / 255.0, dark.g / 255.0, dark.b / 255.0);
    cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

} // namespace

void writeAbout(const std::string& dir)
{
    CCanvas canvas(kWidth, kHeight, false);
    cairo_t* cr = canvas.cr();
    canvas.fill(0, 0, kWidth, kHeight, colour::aboutBlue);
    verticalGradient(cr, 0, 0, kWidth, kCalmFrom, Rgb{26, 52, 132}, colour::aboutBlue);

    // A soft light behind the product name, faded out before the calm rows.
    cairo_pattern_t* glow = cairo_pattern_create_radial(150, 80, 10, 150, 80, 190);
    cairo_pattern_add_color_stop_rgba(glow, 0, 0.45, 0.6, 1.0, 0.18);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.45, 0.6, 1.0, 0.0);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, kCalmFrom);
    cairo_pattern_add_color_stop_rgba(fade, 0.6, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, glow);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_pattern_destroy(glow);
    canvas.fill(0, kCalmFrom, kWidth, kHeight - kCalmFrom, colour::aboutBlue);

    const Rgb dots[] = {colour::yellow, colour::orange, colour::red, colour::green, Rgb{64, 140, 255}};
    for (int i = 0; i < 5; ++i)
        dot(cr, 42, 55 + 17 * i, dots[i]);

    useFont(cr, Font::SansBold, 38);
    drawText(cr, "Merlow", 64, 86, Align::Left, colour::white);
    drawText(cr, "Limiter", 64, 128, Align::Left, colour::white);

    // A thin rule closes the picture's upper part.
    cairo_pattern_t* rule = cairo_pattern_create_linear(30, 0, 396, 0);
    cairo_pattern_add_color_stop_rgba(rule, 0, 0.55, 0.68, 1.0, 0.0);
    cairo_pattern_add_color_stop_rgba(rule, 0.3, 0.55, 0.68, 1.0, 0.7);
    cairo_pattern_add_color_stop_rgba(rule, 1, 0.55, 0.68, 1.0, 0.0);
    cairo_rectangle(cr, 30, 142, 366, 1);
    cairo_set_source(cr, rule);
    cairo_fill(cr);
    cairo_pattern_destroy(rule);

    const Rgb pale{178, 198, 240};
    useFont(cr, Font::BoldOblique, 15);
    drawText(cr, "Dravik", kWidth - 14, 28, Align::Right, pale);
    useFont(cr, Font::BoldOblique, 12);
    drawText(cr, "Merlow Plugins", kWidth - 14, kHeight - 10, Align::Right, pale);

    canvas.save(pngPath(dir, 207));
}

} // namespace art
