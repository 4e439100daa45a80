// The window backgrounds: 128 (stereo) and 206 (mono) differ only in their meter windows.
#include "ArtWriters.h"
#include "BackgroundParts.h"
#include "EditorLayout.h"

namespace art
{
namespace
{

using namespace layout;

constexpr Rect kPresetStrip{2, 2, 509, 22};
constexpr Rect kTitleRow{2, 25, 509, 53};
constexpr int kPanelTop = 57;
constexpr int kPanelBottom = 333;
constexpr int kHeadingRows = 15;

struct Panel
{
    int left, right;
    const char* heading;
};
constexpr Panel kPanels[] = {{2, 103, "INPUT"}, {106, 306, "PRE-PROCESS"}, {309, 509, "OUTPUT"}};

// A grey plate with a one-pixel bevel and a darker outline on the ground.
void plate(CCanvas& canvas, const Rect& r, Rgb face)
{
    canvas.fill(r.left, r.top, r.width(), r.height(), Rgb{44, 52, 63});
    canvas.fill(r.left + 1, r.top + 1, r.width() - 2, r.height() - 2, face);
    raisedBevel(canvas, r.left + 1, r.top + 1, r.width() - 2, r.height() - 2, mix(face, colour::white, 0.45),
                mix(face, colour::black, 0.32));
}

void ground(CCanvas& canvas)
{
    verticalGradient(canvas.cr(), 0, 0, windowWidth, windowHeight, Rgb{84, 99, 118}, Rgb{64, 77, 94});
}

void presetStrip(CCanvas& canvas)
{
    const Rect& s = kPresetStrip;
    canvas.fill(s.left, s.top, s.width(), s.height(), Rgb{30, 35, 42});
    canvas.fill(s.left + 1, s.top + 1, s.width() - 2, s.height() - 2, Rgb{58, 66, 77});
    raisedBevel(canvas, s.left + 1, s.top + 1, s.width() - 2, s.height() - 2, Rgb{88, 98, 111},
                Rgb{44, 50, 59});
    // The preset name is printed by the kit on this field.
    const Rect& n = presetName;
    canvas.fill(n.left, n.top, n.width(), n.height(), colour::black);
    sunkenBevel(canvas, n.left - 1, n.top - 1, n.width() + 2, n.height() + 2, Rgb{26, 30, 36},
                Rgb{104, 114, 127});
}

void titleRow(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    plate(canvas, kTitleRow, colour::panel);

    // The options menu sits on the brand field; its run-state text appears to the right of
    // the name, so that part stays plain.
    const Rect& m = optionsMenu;
    canvas.fill(m.left, m.top, m.width(), m.height(), Rgb{194, 198, 203});
    raisedBevel(canvas, m.left, m.top, m.width(), m.height(), Rgb{236, 238, 241}, Rgb{122, 127, 136});
    useFont(cr, Font::BoldOblique, 14);
    drawEngraved(cr, "Dravik", m.left + 8, m.top + 15, Align::Left);
    // A small down arrow after the name tells that the field opens a menu; it stays left of
    // the run-state text.
    const double ax = m.left + 16 + textWidth(cr, "Dravik"), ay = m.top + 8;
    cairo_move_to(cr, ax - 4, ay);
    cairo_line_to(cr, ax + 4, ay);
    cairo_line_to(cr, ax, ay + 5);
    cairo_close_path(cr);
    setColour(cr, Rgb{60, 64, 72});
    cairo_fill(cr);

    useFont(cr, Font::SansBold, 15);
    drawEngraved(cr, "MERLOW LIMITER", 228, 45, Align::Left);
    useFont(cr, Font::BoldOblique, 10);
    drawEngraved(cr, "Merlow Plugins", kTitleRow.right - 8, 44, Align::Right, Rgb{52, 60, 74});
}

void panels(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    for (const Panel& p : kPanels)
    {
        const Rect r{p.left, kPanelTop, p.right, kPanelBottom};
        plate(canvas, r, colour::panel);
        canvas.fill(r.left + 2, r.top + 2, r.width() - 4, kHeadingRows, colour::panelHeading);
        canvas.fill(r.left + 2, r.top + 2 + kHeadingRows, r.width() - 4, 1, colour::panelDark);
        canvas.fill(r.left + 2, r.top + 3 + kHeadingRows, r.width() - 4, 1, colour::panelLight);
        useFont(cr, Font::SansBold, 9);
        drawEngraved(cr, p.heading, r.centreX(), r.top + 13, Align::Centre);
    }
}

} // namespace

void drawFrameworks(CCanvas& canvas)
{
    ground(canvas);
    presetStrip(canvas);
    titleRow(canvas);
    panels(canvas);
}

void writeBackgrounds(const std::string& dir)
{
    for (const bool stereo : {true, false})
    {
        CCanvas canvas(windowWidth, windowHeight, false);
        drawFrameworks(canvas);
        drawControlPrints(canvas);
        drawMeterPrints(canvas, stereo);
        canvas.save(pngPath(dir, stereo ? 128 : 206));
    }
}

} // namespace art
