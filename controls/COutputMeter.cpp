/*
 * Draws an output level with an over section, a peak marker and a timed over light. Readings enter
 * through setLevelAndOver, which updates the light and then calls setValue for the fall and the
 * marker. litSegments is the common source for the drawn area, the marker row and the redraw test,
 * so these agree. Changes that picture does not cover, such as light, marker, strip or mode, have
 * to mark the meter dirty themselves. A press inside the light clears it here and on the partner.
 */
#include "controls/COutputMeter.h"

#include "controls/HoldTime.h"
#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace
{
// Segment counts: normal ones up to the -6 dB zone, those of the -6 ... 0 dB zone, and the over section.
constexpr int kBelowZone = 15;
constexpr int kZone = 12;
constexpr int kOverSection = 12;
// The over section ends one row above the light.
constexpr CCoord kOverBase = 61;

constexpr CColor kGreen{68, 253, 68, 255};
constexpr CColor kYellow{253, 245, 68, 255};
constexpr CColor kRed{254, 2, 2, 255};
constexpr CColor kOrange{255, 134, 0, 255};

float levelDb(float v)
{
    return v > 0.f ? 20.f * std::log10(4.f * v) : -90.f;
}
} // namespace

// Steps get finer towards the top: four dB per segment from -40, two from -20, one from -10 and
// half a dB from -6. The ranges join without a jump: just under -10 dB gives 15 - 0 - 4 = 11, and
// -10 itself 15 - 4 = 11. A reading of 0.25 is 0 dB and gives 15 + 12 + 1 = 28, which the limit
// below brings back to 27.
COutputMeter::Segments COutputMeter::litSegments(float v)
{
    const float level = levelDb(v);
    Segments s;
    if (level > 6.f)
    {
        s.normal = kBelowZone + kZone;
        s.over = kOverSection;
    }
    else if (level >= 0.5f)
    {
        s.normal = kBelowZone + kZone;
        s.over = int(2.f * level);
    }
    else if (level >= -6.f)
        s.normal = kBelowZone + int(2.f * level + 12.f) + 1;
    else if (level >= -10.f)
        s.normal = kBelowZone + int(level + 6.f);
    else if (level >= -20.f)
        s.normal = kBelowZone - int(-(level + 10.f) / 2.f) - 4;
    else if (level >= -40.f)
        s.normal = kBelowZone - int(-(level + 20.f) / 4.f) - 9;
    s.normal = std::min(s.normal, kBelowZone + kZone);
    s.over = std::min(s.over, kOverSection);
    return s;
}

COutputMeter::COutputMeter(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* lit,
                           CBitmap* unlit, CBitmap* alternate)
    : CLevelMeter(aSize, aListener, aTag, lit, unlit), alternateStrip(alternate),
      lightRect(0, kLightTop, 11, kLightBottom)
{
    if (alternateStrip)
        alternateStrip->remember();
    // The base constructor has switched the mouse off; the light needs it for presses.
    setMouseEnabled(true);
}

COutputMeter::~COutputMeter()
{
    if (alternateStrip)
        alternateStrip->forget();
}

CCoord COutputMeter::litTop(const Segments& s) const
{
    // Twelve over segments start at row 61 - 60 = 1, a single one at row 56.
    return s.over > 0 ? kOverBase - kSegmentPitch * s.over : size.height() - kSegmentPitch * s.normal;
}

void COutputMeter::setValue(float x)
{
    CLevelMeter::setValue(x);
    // The marker remembers the highest top seen since Peak Hold last changed; it is tracked while Peak Hold
    // is off too, and drawn only while it is on.
    const float v = getValue();
    const Segments s = litSegments(v);
    const CCoord y = litTop(s);
    // markerRow holds the top plus one, so an equal top passes this test again; the comparison
    // below then avoids a needless redraw.
    if (y < markerRow)
    {
        const int row = y + 1;
        const MarkerColour colour = s.over > 0           ? kMarkerRed
                                    : levelDb(v) >= -6.f ? kMarkerYellow
                                                         : kMarkerGreen;
        if (peakHold && (row != markerRow || colour != markerColour))
            setDirty(true);
        markerRow = row;
        markerColour = colour;
    }
}

int COutputMeter::picture(float v) const
{
    const Segments s = litSegments(v);
    // over is at most 12, so a factor of 13 gives each pair its own number: 27 and 3 become 351 +
    // 3 = 354.
    return s.normal * (kOverSection + 1) + s.over;
}

void COutputMeter::setLevelAndOver(float x, bool over)
{
    const uint32_t now = platform::tickCountMs();
    if (over)
    {
        if (!overLit)
            setDirty(true);
        overLit = true;
        overTick = now;
    }
    else if (!peakHold && overLit && hold::hasExpired(holdIndex, overTick, now))
    {
        overLit = false;
        setDirty(true);
    }
    setValue(x);
}

void COutputMeter::setOverLit(bool lit)
{
    overLit = lit;
    if (lit)
        overTick = platform::tickCountMs();
    setDirty(true);
}

void COutputMeter::setPeakHold(bool on)
{
    peakHold = on;
    markerRow = kNoMarker;
    markerColour = kMarkerGreen;
    if (!on)
        overLit = false;
    setDirty(true);
}

void COutputMeter::setAltStrip(bool on)
{
    if (useAlternate != on)
        setDirty(true);
    useAlternate = on;
}

// Links one direction only, so each meter of a pair needs its own call. The pointer is not owned
// and must not outlast the partner.
void COutputMeter::linkPartner(COutputMeter* p)
{
    partner = p;
    lightRect = CRect(0, kLightTop, size.width(), kLightBottom);
}

void COutputMeter::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    const CPoint local(where.h - size.left, where.v - size.top);
    if (!lightRect.pointInside(local))
        return;
    setOverLit(false);
    // setOverLit does not pass the call on, so linked meters cannot call each other endlessly.
    if (partner)
        partner->setOverLit(false);
}

void COutputMeter::draw(CDrawContext* context)
{
    const float v = getValue();
    const Segments s = litSegments(v);
    const CCoord h = size.height();
    const CCoord y = litTop(s);
    CBitmap* strip = useAlternate && alternateStrip ? alternateStrip : litStrip;

    // Has to come first, because it creates the buffer used below. It copies just the unlit rows,
    // as the lit ones may come from the alternate strip.
    drawStrips(nullptr, h - kSegmentPitch * s.normal);
    if (strip)
        strip->draw(buffer, CRect(0, y, size.width(), h), CPoint(0, y));

    if (peakHold)
    {
        const CCoord m = markerRow - 1;
        CColor colour = markerColour == kMarkerRed      ? (useAlternate ? kOrange : kRed)
                        : markerColour == kMarkerYellow ? kYellow
                                                        : kGreen;
        buffer->setLineWidth(1);
        buffer->setDrawMode(kCopyMode);
        buffer->setFrameColor(colour);
        buffer->setFillColor(colour);
        buffer->drawLine(CPoint(1, m), CPoint(10, m));
        buffer->drawLine(CPoint(1, m + 1), CPoint(10, m + 1));
    }
    // With an over segment lit, y is 56 or less and the strip copy already covers the light's
    // rows. This copy keeps the light showing after the level has fallen.
    if (overLit && strip)
        strip->draw(buffer, lightRect, CPoint(0, kLightTop));
    showBuffer(context);
}
