/*
 * Turns readings into a value with a limited fall and draws it as lit segments from two strips.
 * setValue marks the meter dirty when picture differs from the number last drawn. A draw fills the
 * shared buffer through drawStrips and must end with showBuffer, which copies it to the window and
 * records the picture that setValue compares with.
 */
#include "controls/CLevelMeter.h"

#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"

#include <cmath>

namespace
{
// Readings that have fallen this far are shown as silence.
constexpr float kFloor = 0.000001f;
constexpr int kInputSegmentsLit = 40;
constexpr int kReductionSegments = 21;
// The reduction meter's fall limit per update, relative to k.
constexpr float kReductionFall = 0.2777778f;
} // namespace

CLevelMeter::CLevelMeter(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* lit,
                         CBitmap* unlit)
    : CControl(aSize, aListener, aTag), litStrip(lit), unlitStrip(unlit),
      segmentCount((aSize.height() - 1) / kSegmentPitch)
{
    if (litStrip)
        litStrip->remember();
    if (unlitStrip)
        unlitStrip->remember();
    // This has to be the base setter: the meter's own setValue calls picture, which is pure
    // virtual and has no derived version to run during construction.
    CControl::setValue(0.f);
    setMouseEnabled(false);
}

CLevelMeter::~CLevelMeter()
{
    delete buffer;
    if (litStrip)
        litStrip->forget();
    if (unlitStrip)
        unlitStrip->forget();
}

void CLevelMeter::setValue(float x)
{
    // With k at 0.85, a reading of 0.2 after 1 shows 0.85, then 0.7225 and so on. Below the floor
    // the value snaps to 0 instead of shrinking further.
    const float t = fallCoefficient * getValue();
    float v;
    if (x >= t)
        v = x < 0.f ? 0.f : x;
    else
        v = t < kFloor ? 0.f : t;
    CControl::setValue(v);
    if (picture(v) != drawnPicture)
        setDirty(true);
}

void CLevelMeter::drawStrips(CBitmap* lit, CCoord litTop)
{
    const CCoord w = size.width();
    const CCoord h = size.height();
    if (!buffer)
        buffer = new COffscreenContext(pParentFrame, w, h, kBlackCColor);
    if (unlitStrip)
        unlitStrip->draw(buffer, CRect(0, 0, w, litTop), CPoint(0, 0));
    if (lit && litTop < h)
        lit->draw(buffer, CRect(0, litTop, w, h), CPoint(0, litTop));
}

void CLevelMeter::showBuffer(CDrawContext* context)
{
    if (buffer)
        buffer->copyFrom(context, size);
    drawnPicture = picture(getValue());
    setDirty(false);
}

int CInputMeter::litSegments(float v)
{
    // A reading of 0.5 gives -6.02 + 18 = 11.98, so 23 + 11 = 34 segments. For negative levels 22
    // is added before the cast, so that truncation acts as floor. The -90 keeps 0 out of the
    // logarithm.
    const float level = v > 0.f ? 20.f * std::log10(v) + 18.f : -90.f;
    int n;
    if (level >= 17.f)
        n = kInputSegmentsLit;
    else if (level >= 0.f)
        n = 23 + int(level);
    else if (level >= -22.f)
        n = int(level + 22.f) + 1;
    else
        n = 0;
    return n;
}

int CInputMeter::picture(float v) const
{
    return std::min(litSegments(v), segmentCount);
}

void CInputMeter::draw(CDrawContext* context)
{
    const int n = picture(getValue());
    drawStrips(litStrip, size.height() - kSegmentPitch * n);
    showBuffer(context);
}

void CReductionMeter::setValue(float x)
{
    x = std::clamp(x, -1.f, 1.f);
    // At k 0.85 the factor is 0.236, so a gain dropping from 1 to 0.1 shows 0.236 first, while a
    // drop to 0.5 shows at once.
    const float t = fallCoefficient * kReductionFall * getValue();
    float v;
    if (std::fabs(x) >= std::fabs(t))
        v = x;
    else
        v = std::fabs(t) < kFloor ? 0.f : t;
    CControl::setValue(v);
    if (picture(v) != drawnPicture)
        setDirty(true);
}

int CReductionMeter::litSegments(float v)
{
    const float g = v > 0.f ? 20.f * std::log10(v) + 0.5f : 0.f;
    return std::min(int(std::fabs(g)), kReductionSegments);
}

void CReductionMeter::draw(CDrawContext* context)
{
    const int n = litSegments(getValue());
    const CCoord litTop = kSegmentPitch * (kReductionSegments - n);
    // With no segment lit, litTop is 105, and a taller meter would still show lit rows below that.
    // Passing the full height covers them with the unlit strip.
    drawStrips(n > 0 ? litStrip : nullptr, n > 0 ? litTop : size.height());
    showBuffer(context);
}
