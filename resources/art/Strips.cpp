// Meter strips and clip lights. Each strip is 11 columns wide: the segments fill columns
// 1 .. 9 (where the output meter also draws its peak-hold marker) on a near-black body. A lit
// strip and its unlit partner have the same segments, bright and dark.
#include "ArtCanvas.h"
#include "ArtWriters.h"
#include "MeterMarks.h"

namespace art
{
namespace
{

constexpr int kStripWidth = 11;
constexpr Rgb kRing{78, 81, 87};
constexpr Rgb kLampOff{74, 14, 14};

Rgb unlit(Rgb c)
{
    return mix(c, colour::meterBody, 0.8);
}

void segment(CCanvas& strip, int top, Rgb c, bool lit)
{
    strip.fill(1, top, 9, 4, lit ? c : unlit(c));
}

// A lamp with a metal ring in rows top .. top + 6: the lens is rows top + 1 .. top + 5.
void lamp(CCanvas& canvas, int top, bool lit)
{
    canvas.fill(1, top, 9, 1, kRing);
    canvas.fill(1, top + 6, 9, 1, kRing);
    canvas.fill(0, top + 1, 1, 5, kRing);
    canvas.fill(10, top + 1, 1, 5, kRing);
    canvas.fill(1, top + 1, 9, 5, lit ? colour::red : kLampOff);
}

void writeInputStrip(const std::string& dir, int id, bool lit)
{
    CCanvas strip(kStripWidth, levelStripHeight, false);
    strip.fill(0, 0, kStripWidth, levelStripHeight, colour::meterBody);
    for (int k = 1; k <= 41; ++k)
    {
        const Rgb c = k <= 16 ? colour::green : k <= 22 ? colour::yellow : colour::orange;
        segment(strip, segmentTop(levelStripHeight, k), c, lit);
    }
    strip.save(pngPath(dir, id));
}

void writeOutputStrip(const std::string& dir, int id, bool lit, Rgb overColour)
{
    CCanvas strip(kStripWidth, levelStripHeight, false);
    strip.fill(0, 0, kStripWidth, levelStripHeight, colour::meterBody);
    for (int k = 1; k <= 27; ++k)
        segment(strip, segmentTop(levelStripHeight, k), k <= 14 ? colour::green : colour::yellow, lit);
    lamp(strip, overLightTop, lit);
    for (int j = 1; j <= 12; ++j)
        segment(strip, overSegmentTop(j), overColour, lit);
    strip.save(pngPath(dir, id));
}

void writeReductionStrip(const std::string& dir, int id, bool lit)
{
    CCanvas strip(kStripWidth, reductionStripHeight, false);
    strip.fill(0, 0, kStripWidth, reductionStripHeight, colour::meterBody);
    for (int k = 1; k <= 21; ++k)
        segment(strip, segmentTop(reductionStripHeight, k), colour::yellow, lit);
    strip.save(pngPath(dir, id));
}

void writeClipLight(const std::string& dir, int id, bool lit)
{
    CCanvas light(kStripWidth, overLightRows, false);
    light.fill(0, 0, kStripWidth, overLightRows, colour::meterBody);
    lamp(light, 0, lit);
    light.save(pngPath(dir, id));
}

} // namespace

void writeStrips(const std::string& dir)
{
    writeInputStrip(dir, 155, true);
    writeInputStrip(dir, 150, false);
    writeOutputStrip(dir, 151, true, colour::red);
    writeOutputStrip(dir, 156, true, colour::orange);
    writeOutputStrip(dir, 154, false, colour::red);
    writeReductionStrip(dir, 153, true);
    writeReductionStrip(dir, 152, false);
    writeClipLight(dir, 142, true);
    writeClipLight(dir, 140, false);
}

} // namespace art
