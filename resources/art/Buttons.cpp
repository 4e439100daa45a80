// Button strips: four frames stacked vertically, frame 0 on top.
//   130, 131 (34 x 23 frames), 200 to 202 (22 x 22): off, off pressed, on, on pressed; a lit
//   lens shows the on state.
//   203, 2035 (41 and 35 x 14), 204 plus and 205 minus (14 x 14): grey, highlighted yellow,
//   grey, yellow pressed. The kit prints the labels of 203 and 2035 over them, so those faces
//   stay blank.
#include "ArtCanvas.h"
#include "ArtWriters.h"

namespace art
{
namespace
{

constexpr Rgb kRim{44, 47, 53};
constexpr Rgb kLensFrame{22, 24, 27};

struct Frame
{
    int y;        // top row of the frame in the strip
    int w, h;     // frame size
    bool pressed; // drawn pushed in, contents moved one pixel right and down
    bool on;
};

constexpr Frame frameOf(int index, int w, int h)
{
    return {index * h, w, h, index == 1 || index == 3, index >= 2};
}

// A rounded push button on the panel colour.
void pushFace(CCanvas& canvas, const Frame& f)
{
    cairo_t* cr = canvas.cr();
    canvas.fill(0, f.y, f.w, f.h, colour::panel);
    roundedRect(cr, 0, f.y, f.w, f.h, 3);
    setColour(cr, kRim);
    cairo_fill(cr);
    cairo_save(cr);
    roundedRect(cr, 1, f.y + 1, f.w - 2, f.h - 2, 2);
    cairo_clip(cr);
    if (f.pressed)
        verticalGradient(cr, 1, f.y + 1, f.w - 2, f.h - 2, Rgb{150, 154, 161}, Rgb{202, 205, 210});
    else
        verticalGradient(cr, 1, f.y + 1, f.w - 2, f.h - 2, Rgb{238, 240, 243}, Rgb{170, 174, 181});
    // Inner edge: light above and left when raised, a shadow there when pushed in.
    const Rgb edge = f.pressed ? Rgb{112, 116, 124} : colour::white;
    setColour(cr, edge, f.pressed ? 1.0 : 0.8);
    cairo_rectangle(cr, 1, f.y + 1, f.w - 2, 1);
    cairo_rectangle(cr, 1, f.y + 1, 1, f.h - 2);
    cairo_fill(cr);
    if (!f.pressed)
    {
        setColour(cr, Rgb{138, 142, 150});
        cairo_rectangle(cr, 1, f.y + f.h - 2, f.w - 2, 1);
        cairo_rectangle(cr, f.w - 2, f.y + 1, 1, f.h - 2);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A recessed lens at x, y (frame coordinates), glowing in `lit` when the button is on.
void lens(CCanvas& canvas, const Frame& f, int x, int y, int w, int h, Rgb lit, const char* label)
{
    cairo_t* cr = canvas.cr();
    const int dx = f.pressed ? 1 : 0;
    x += dx;
    y += f.y + dx;
    canvas.fill(x, y, w, h, kLensFrame);
    const int ix = x + 1, iy = y + 1, iw = w - 2, ih = h - 2;
    if (f.on)
    {
        canvas.fill(ix, iy, iw, ih, lit);
        cairo_pattern_t* glow = cairo_pattern_create_radial(ix + iw / 2.0, iy + ih * 0.35, 0, ix + iw / 2.0,
                                                            iy + ih * 0.35, iw * 0.6);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, glow);
        cairo_rectangle(cr, ix, iy, iw, ih);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    else
    {
        verticalGradient(cr, ix, iy, iw, ih, mix(lit, Rgb{34, 36, 38}, 0.86), mix(lit, Rgb{20, 21, 23}, 0.9));
        setColour(cr, colour::white, 0.12);
        cairo_rectangle(cr, ix, iy, iw, 1);
        cairo_fill(cr);
    }
    if (label)
    {
        useFont(cr, Font::SansBold, 8);
        const Rgb ink = f.on ? mix(lit, colour::black, 0.8) : Rgb{150, 156, 162};
        drawText(cr, label, ix + iw / 2.0, iy + ih / 2 + 3, Align::Centre, ink);
    }
}

void writeLensButton(const std::string& dir, int id, int w, int h, int lensW, int lensH, Rgb lit,
                     const char* label)
{
    CCanvas strip(w, 4 * h, false);
    for (int i = 0; i < 4; ++i)
    {
        const Frame f = frameOf(i, w, h);
        pushFace(strip, f);
        lens(strip, f, (w - lensW) / 2, (h - lensH) / 2, lensW, lensH, lit, label);
    }
    strip.save(pngPath(dir, id));
}

// A rectangular face filling the whole frame, so it sits on any background: the preset bar's
// top strip as well as the output panel.
void textFace(CCanvas& canvas, const Frame& f, bool yellow)
{
    cairo_t* cr = canvas.cr();
    canvas.fill(0, f.y, f.w, f.h, Rgb{36, 38, 43});
    const Rgb top = yellow ? Rgb{255, 246, 150} : Rgb{234, 236, 239};
    const Rgb bottom = yellow ? Rgb{242, 204, 38} : Rgb{184, 188, 194};
    if (f.pressed)
        verticalGradient(cr, 1, f.y + 1, f.w - 2, f.h - 2, bottom, top);
    else
        verticalGradient(cr, 1, f.y + 1, f.w - 2, f.h - 2, top, bottom);
    if (f.pressed)
    {
        const Rgb shade = yellow ? Rgb{176, 140, 20} : Rgb{128, 132, 140};
        canvas.fill(1, f.y + 1, f.w - 2, 1, shade);
        canvas.fill(1, f.y + 1, 1, f.h - 2, shade);
    }
    else
    {
        canvas.fill(1, f.y + 1, f.w - 2, 1, yellow ? Rgb{255, 252, 214} : colour::white);
        canvas.fill(1, f.y + f.h - 2, f.w - 2, 1, yellow ? Rgb{206, 168, 24} : Rgb{150, 154, 162});
    }
}

enum class Glyph
{
    None,
    Plus,
    Minus
};

void writeTextButton(const std::string& dir, int id, int w, Glyph glyph)
{
    constexpr int h = 14;
    CCanvas strip(w, 4 * h, false);
    for (int i = 0; i < 4; ++i)
    {
        // Frame 1 is the raised highlight; only frame 3, shown while held, is pushed in.
        Frame f = frameOf(i, w, h);
        f.pressed = i == 3;
        textFace(strip, f, i == 1 || i == 3);
        const int dx = i == 3 ? 1 : 0;
        const int cx = w / 2 + dx, cy = f.y + h / 2 + dx;
        if (glyph != Glyph::None)
            strip.fill(cx - 3, cy - 1, 6, 2, colour::ink);
        if (glyph == Glyph::Plus)
            strip.fill(cx - 1, cy - 3, 2, 6, colour::ink);
    }
    strip.save(pngPath(dir, id));
}

} // namespace

void writeButtons(const std::string& dir)
{
    writeLensButton(dir, 130, 34, 23, 22, 11, colour::green, "IN");
    writeLensButton(dir, 131, 34, 23, 22, 11, colour::red, nullptr);
    writeLensButton(dir, 200, 22, 22, 12, 8, colour::green, nullptr);
    writeLensButton(dir, 201, 22, 22, 12, 8, colour::red, nullptr);
    writeLensButton(dir, 202, 22, 22, 16, 11, colour::green, "IN");
    writeTextButton(dir, 203, 41, Glyph::None);
    writeTextButton(dir, 2035, 35, Glyph::None);
    writeTextButton(dir, 204, 14, Glyph::Plus);
    writeTextButton(dir, 205, 14, Glyph::Minus);
}

} // namespace art
