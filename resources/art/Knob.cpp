// The fader knob (160): a brushed-metal cap with grip ridges and a bright centre line,
// colour-keyed on magenta; and its drop shadow (161), the cap's outline blurred into an
// alpha mask that the fader draws under the knob.
#include "ArtCanvas.h"
#include "ArtWriters.h"
#include "EditorLayout.h"
#include "KnobShape.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace art
{
namespace
{

constexpr Rgb kCapEdge{30, 32, 36};

void capBody(cairo_t* cr)
{
    using namespace knob;
    const double x = capLeft, y = capTop, w = capWidth, h = capHeight;

    roundedRect(cr, x, y, w, h, capRadius);
    setColour(cr, kCapEdge);
    cairo_fill(cr);

    // Two sloped faces meeting at the centre line: the upper one catches the light from
    // above, the lower one reflects the panel.
    const double bx = x + 1, by = y + 1, bw = w - 2, bh = h - 2;
    cairo_pattern_t* faces = cairo_pattern_create_linear(0, by, 0, by + bh);
    const double mid = (lineRow - by) / bh;
    cairo_pattern_add_color_stop_rgb(faces, 0.0, 0.93, 0.94, 0.95);
    cairo_pattern_add_color_stop_rgb(faces, mid - 0.08, 0.62, 0.64, 0.67);
    cairo_pattern_add_color_stop_rgb(faces, mid - 0.02, 0.40, 0.42, 0.45);
    cairo_pattern_add_color_stop_rgb(faces, mid + 0.04, 0.80, 0.82, 0.84);
    cairo_pattern_add_color_stop_rgb(faces, 1.0, 0.47, 0.49, 0.52);
    roundedRect(cr, bx, by, bw, bh, capRadius - 1);
    cairo_set_source(cr, faces);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(faces);

    // Cylindrical sheen across the cap.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(bx, 0, bx + bw, 0);
    cairo_pattern_add_color_stop_rgba(sheen, 0.0, 0, 0, 0, 0.22);
    cairo_pattern_add_color_stop_rgba(sheen, 0.35, 1, 1, 1, 0.16);
    cairo_pattern_add_color_stop_rgba(sheen, 0.6, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(sheen, 1.0, 0, 0, 0, 0.28);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);

    // Grip ridges on both faces, a dark groove with a highlight below it.
    const int left = capLeft + 2, right = capLeft + capWidth - 2;
    for (int row = capTop + 4; row < capTop + capHeight - 3; row += 3)
    {
        if (std::abs(row - lineRow) < 3)
            continue;
        cairo_set_line_width(cr, 1);
        setColour(cr, colour::black, 0.26);
        cairo_move_to(cr, left, row + 0.5);
        cairo_line_to(cr, right, row + 0.5);
        cairo_stroke(cr);
        setColour(cr, colour::white, 0.30);
        cairo_move_to(cr, left, row + 1.5);
        cairo_line_to(cr, right, row + 1.5);
        cairo_stroke(cr);
    }

    // Centre line: white with dark rows either side so it reads at any position.
    setColour(cr, Rgb{24, 25, 28});
    cairo_rectangle(cr, bx, lineRow - 1, bw, 1);
    cairo_rectangle(cr, bx, lineRow + 1, bw, 1);
    cairo_fill(cr);
    setColour(cr, colour::white);
    cairo_rectangle(cr, bx, lineRow, bw, 1);
    cairo_fill(cr);

    // Bright rim along the top edge.
    setColour(cr, colour::white, 0.7);
    cairo_rectangle(cr, bx + 1, by, bw - 2, 1);
    cairo_fill(cr);
}

void writeCap(const std::string& dir)
{
    CCanvas canvas(layout::knobWidth, layout::knobHeight, false);
    capBody(canvas.cr());
    canvas.keyOut(colour::magenta, kCapEdge);
    canvas.save(pngPath(dir, 160));
}

std::vector<double> gaussianKernel(double sigma)
{
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    return kernel;
}

void writeShadow(const std::string& dir)
{
    using namespace knob;
    // The mask and the blur work in device pixels: at twice the size the blur reaches twice as far.
    const int s = drawingScale();
    const int w = layout::knobWidth * s, h = layout::knobHeight * s;

    // Coverage of the moved outline, antialiased.
    cairo_surface_t* maskSurface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(maskSurface);
    cairo_scale(cr, s, s);
    roundedRect(cr, capLeft + shadowDx, capTop + shadowDy, capWidth, capHeight, capRadius);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(maskSurface);
    std::vector<double> mask(static_cast<size_t>(w * h));
    const unsigned char* maskData = cairo_image_surface_get_data(maskSurface);
    const int maskStride = cairo_image_surface_get_stride(maskSurface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[y * w + x] = maskData[y * maskStride + x] / 255.0;
    cairo_surface_destroy(maskSurface);

    // Separable Gaussian blur; outside the bitmap counts as empty.
    const std::vector<double> kernel = gaussianKernel(shadowBlur * s);
    const int radius = static_cast<int>(kernel.size() / 2);
    std::vector<double> across(mask.size()), blurred(mask.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i)
                if (x + i >= 0 && x + i < w)
                    sum += kernel[i + radius] * mask[y * w + x + i];
            across[y * w + x] = sum;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i)
                if (y + i >= 0 && y + i < h)
                    sum += kernel[i + radius] * across[(y + i) * w + x];
            blurred[y * w + x] = sum;
        }

    CCanvas canvas(layout::knobWidth, layout::knobHeight, true);
    cairo_surface_t* image = canvas.surface();
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y)
    {
        auto* line = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
        {
            // Premultiplied black: only the alpha byte is non-zero.
            const auto a = static_cast<std::uint32_t>(std::lround(255 * shadowOpacity * blurred[y * w + x]));
            line[x] = a << 24;
        }
    }
    cairo_surface_mark_dirty(image);
    canvas.save(pngPath(dir, 161));
}

} // namespace

void writeKnob(const std::string& dir)
{
    writeCap(dir);
    writeShadow(dir);
}

} // namespace art
