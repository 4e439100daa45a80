// What the backgrounds show under and around the controls: the fader slots with their ticks,
// the black fields of the value displays and the captions.
#include "BackgroundParts.h"
#include "EditorLayout.h"
#include "KnobShape.h"

#include <cmath>

namespace art
{
namespace
{

using namespace layout;

constexpr Rgb kSlot{18, 20, 23};
constexpr Rgb kTick{66, 70, 78};

// Captions are printed upwards from the baseline above a control; a second line sits above
// the first.
struct Caption
{
    const char* lines[2];
    double centreX;
    int baseline;
};

// Centre line of the knob for value i / 10, as the fader places it.
int tickRow(const Rect& fader, int i)
{
    const double f = 1.0 - i / 10.0;
    return fader.top + static_cast<int>(f * faderTravel) + knob::lineRow;
}

void faderSlot(CCanvas& canvas, const Rect& fader)
{
    const int x = fader.left + knob::centreX - 2;
    const int top = tickRow(fader, 10) - 5;
    const int bottom = tickRow(fader, 0) + 6;
    for (int i = 0; i <= 10; ++i)
    {
        const int row = tickRow(fader, i);
        const int reach = i % 5 == 0 ? 7 : 5;
        canvas.fill(x - 2 - reach, row, reach, 1, kTick);
        canvas.fill(x + 6, row, reach, 1, kTick);
    }
    canvas.fill(x, top, 4, bottom - top, kSlot);
    canvas.fill(x, top, 4, 1, Rgb{6, 7, 8});
    canvas.fill(x - 1, top, 1, bottom - top, colour::panelDark);
    canvas.fill(x + 4, top, 1, bottom - top, colour::panelLight);
    canvas.fill(x - 1, bottom, 6, 1, colour::panelLight);
}

void displayField(CCanvas& canvas, const Rect& r)
{
    canvas.fill(r.left, r.top, r.width(), r.height(), colour::black);
    sunkenBevel(canvas, r.left - 1, r.top - 1, r.width() + 2, r.height() + 2, colour::panelDark,
                colour::panelLight);
}

void caption(cairo_t* cr, const Caption& c)
{
    useFont(cr, Font::CondensedBold, captionSize);
    for (int line = 0; line < 2; ++line)
        if (c.lines[line])
        {
            const int shift = c.lines[1] && line == 0 ? captionLineSpacing : 0;
            drawEngraved(cr, c.lines[line], c.centreX, c.baseline - shift, Align::Centre);
        }
}

// Over a fader the caption ends three rows above its value display.
Caption faderCaption(int index, const char* first, const char* second = nullptr)
{
    return {{first, second}, static_cast<double>(faders[index].left + knob::centreX), displays[1].top - 4};
}

Caption buttonCaption(const Rect& r, const char* first, const char* second = nullptr, double shift = 0)
{
    return {{first, second}, r.centreX() + shift, r.top - 4};
}

} // namespace

void drawControlPrints(CCanvas& canvas)
{
    for (const Rect& f : faders)
        faderSlot(canvas, f);
    for (const Rect& d : displays)
        displayField(canvas, d);

    const Rect reductionCaption{reductionMeter.left, reductionMeter.top - 3, reductionMeter.right, 0};
    const Caption captions[] = {
        faderCaption(0, "INPUT", "GAIN"),
        faderCaption(1, "ATTACK"),
        faderCaption(2, "RELEASE"),
        faderCaption(3, "SOFT", "KNEE"),
        faderCaption(4, "ENHANCE"),
        faderCaption(5, "OUTPUT", "LEVEL"),
        buttonCaption(reductionCaption, "GAIN", "REDUCTION"),
        buttonCaption(autoGain, "AUTO GAIN"),
        buttonCaption(safeMode, "SAFE MODE"),
        buttonCaption(meterMode, "RECON", "METER"),
        buttonCaption(autoComp, "AUTO", "COMP"),
        buttonCaption(peakHold, "PEAK", "HOLD"),
        // The dither captions lean a little left to keep clear of the output meter window.
        buttonCaption(ditherMode, "DITHER", nullptr, -1.5),
        buttonCaption(ditherType, "DITHER TYPE", nullptr, -1.5),
        buttonCaption(ditherDepth, "DEPTH", nullptr, -1.5),
    };
    for (const Caption& c : captions)
        caption(canvas.cr(), c);
}

} // namespace art
