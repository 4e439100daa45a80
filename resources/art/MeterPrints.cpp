// The meter windows of the backgrounds: black recesses behind the strips with the channel
// letters and the scales. Every scale mark sits on the segment that a reading of its level
// lights last, as the meters map readings to segments.
#include "BackgroundParts.h"
#include "EditorLayout.h"
#include "MeterMarks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace art
{
namespace
{

using namespace layout;

// Stereo windows hold two strips with the scale between them; mono ones one strip with the
// scale on its right.
constexpr Rect kInputWindow{8, 91, 50, 321};
constexpr Rect kOutputWindow{460, 91, 503, 321};
constexpr Rect kInputWindowMono{16, 91, 50, 321};
constexpr Rect kOutputWindowMono{470, 91, 503, 321};
constexpr Rect kReductionWindow{269, 105, 302, 219};
constexpr Rgb kWindow{8, 9, 11};
constexpr Rgb kPrint{198, 202, 208};
constexpr int kLetterBaseline = 100;

struct Mark
{
    std::string text;
    int top; // window row of the first lit row of the mark's segment
};

std::string signedLabel(int level)
{
    char text[8];
    std::snprintf(text, sizeof text, level > 0 ? "+%d" : "%d", std::abs(level));
    return text;
}

std::vector<Mark> inputMarks(const Rect& meter)
{
    std::vector<Mark> marks;
    for (int level : {18, 15, 12, 9, 6, 3, 0, -3, -6, -10, -15, -20})
        marks.push_back(
            {signedLabel(level), meter.top + segmentTop(levelStripHeight, inputSegmentsLit(level))});
    return marks;
}

std::vector<Mark> outputMarks(const Rect& meter)
{
    std::vector<Mark> marks;
    for (int level : {6, 4, 2, 0, -2, -4, -6, -10, -20, -40})
    {
        int over = 0;
        const int normal = outputSegmentsLit(level, over);
        const int top = over > 0 ? overSegmentTop(over) : segmentTop(levelStripHeight, normal);
        marks.push_back({signedLabel(level), meter.top + top});
    }
    return marks;
}

std::vector<Mark> reductionMarks()
{
    std::vector<Mark> marks;
    for (int reduction : {18, 15, 12, 9, 6, 3})
    {
        const int top = segmentTop(reductionStripHeight, reductionSegmentsLit(reduction));
        marks.push_back({std::to_string(reduction), reductionMeter.top + top});
    }
    return marks;
}

void window(CCanvas& canvas, const Rect& r)
{
    canvas.fill(r.left, r.top, r.width(), r.height(), kWindow);
    sunkenBevel(canvas, r.left - 1, r.top - 1, r.width() + 2, r.height() + 2, colour::panelDark,
                colour::panelLight);
}

// Prints the marks centred on column boundary `centreX`, each vertically centred on the four
// lit rows of its segment. A leading plus is set one pixel closer to the digits, so the
// widest marks fit the 13 columns between two meters.
void scale(cairo_t* cr, const std::vector<Mark>& marks, double centreX)
{
    useFont(cr, Font::Condensed, scaleSize);
    cairo_text_extents_t digit;
    cairo_text_extents(cr, "0", &digit);
    const double glyphHeight = -digit.y_bearing;
    for (const Mark& m : marks)
    {
        const int baseline = static_cast<int>(std::lround(m.top + 2 + glyphHeight / 2));
        const bool plus = m.text[0] == '+';
        const char* digits = m.text.c_str() + (plus ? 1 : 0);
        const double width = textWidth(cr, digits) + (plus ? textWidth(cr, "+") - 1 : 0);
        const double left = std::round(centreX - width / 2);
        if (plus)
            drawText(cr, "+", left, baseline, Align::Left, kPrint);
        drawText(cr, digits, left + width, baseline, Align::Right, kPrint);
    }
}

void letter(cairo_t* cr, const char* text, const Rect& meter)
{
    useFont(cr, Font::CondensedBold, captionSize);
    drawText(cr, text, meter.centreX(), kLetterBaseline, Align::Centre, kPrint);
}

// From the RECON METER button to the window edge beside the over lights.
void overArrow(CCanvas& canvas, const Rect& outputWindow)
{
    const int startX = meterMode.right + 2;
    const int row = (meterMode.top + meterMode.bottom) / 2;
    const int bendX = outputWindow.left - 6;
    const int lampRow = outputMeterLeft.top + overLightTop + overLightRows / 2;
    canvas.fill(startX, row, bendX - startX + 1, 1, colour::ink);
    canvas.fill(bendX, row, 1, lampRow - row, colour::ink);
    canvas.fill(bendX, lampRow, 1, 1, colour::ink);
    for (int i = 0; i < 4; ++i)
        canvas.fill(bendX + 1 + i, lampRow - (3 - i), 1, 7 - 2 * i, colour::ink);
}

} // namespace

void drawMeterPrints(CCanvas& canvas, bool stereo)
{
    cairo_t* cr = canvas.cr();
    const Rect& inputWindow = stereo ? kInputWindow : kInputWindowMono;
    const Rect& outputWindow = stereo ? kOutputWindow : kOutputWindowMono;
    window(canvas, inputWindow);
    window(canvas, outputWindow);
    window(canvas, kReductionWindow);

    if (stereo)
    {
        letter(cr, "L", inputMeterLeft);
        letter(cr, "R", inputMeterRight);
        letter(cr, "L", outputMeterLeft);
        letter(cr, "R", outputMeterRight);
        scale(cr, inputMarks(inputMeterLeft), (inputMeterLeft.right + inputMeterRight.left) / 2.0);
        scale(cr, outputMarks(outputMeterLeft), (outputMeterLeft.right + outputMeterRight.left) / 2.0);
    }
    else
    {
        scale(cr, inputMarks(inputMeterMono), (inputMeterMono.right + inputWindow.right) / 2.0);
        scale(cr, outputMarks(outputMeterMono), (outputMeterMono.right + outputWindow.right) / 2.0);
    }
    scale(cr, reductionMarks(), (reductionMeter.right + kReductionWindow.right) / 2.0);
    overArrow(canvas, outputWindow);
}

} // namespace art
