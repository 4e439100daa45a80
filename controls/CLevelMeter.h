// Segment meters drawn from two bitmap strips of the control's size: the unlit strip is the background and
// the lit strip is copied over it from the bottom up to the current level. Every segment is a 5-pixel
// pitch (4 lit rows and a dark separator). A meter rises at once to a higher reading and falls by the
// factor k per update; it never reports to its listener. A meter redraws only when what it shows changes
// (the lit segments, and for the output meter its marker, light and strip), not on every new reading.
//
// CInputMeter: input level, 0 dB at the 23rd segment (-18 dBFS), 1 dB per segment.
// CReductionMeter: the linear gain (1 = no reduction), one segment per dB from 0.5 dB on.
// User-interface thread only: the editor feeds readings from its idle call.
#pragma once

#include "gui/CControl.h"

class COffscreenContext;

class CLevelMeter : public CControl
{
  public:
    static constexpr int kSegmentPitch = 5;

    // The meter keeps a reference on both strips.
    CLevelMeter(const CRect& size, CControlListener* listener, long tag, CBitmap* litStrip,
                CBitmap* unlitStrip);
    ~CLevelMeter() override;

    // k = 1 - 0.15 x d: a decay factor above 1 makes the meter fall faster per update.
    void setDecayFactor(float d) { fallCoefficient = 1.f - 0.15f * d; }
    float getFallCoefficient() const { return fallCoefficient; }
    // Ballistics: rises at once, falls by k. Marks the meter dirty when the lit segments change.
    void setValue(float x) override;

    int getSegmentCount() const { return segmentCount; }

    // Dirty only when marked: a new value that lights the same segments draws nothing new.
    bool isDirty() const override { return CView::isDirty(); }

  protected:
    // What the meter shows for a value, as one number (the lit segments); equal numbers draw equal pixels.
    virtual int picture(float v) const = 0;
    // Creates the buffer on first use and copies the unlit strip over rows 0 ... litTop and the lit strip
    // (from the same source rows) over litTop ... height.
    void drawStrips(CBitmap* lit, CCoord litTop);
    void showBuffer(CDrawContext* context);

    CBitmap* litStrip;
    CBitmap* unlitStrip;
    int topOffset = 1;
    int segmentCount;
    float fallCoefficient = 0.85f;
    COffscreenContext* buffer = nullptr;
    int drawnPicture = -1; // picture() of the value last drawn, -1 before the first draw
};

class CInputMeter : public CLevelMeter
{
  public:
    using CLevelMeter::CLevelMeter;

    void draw(CDrawContext* context) override;
    // Lit segments for a reading: floor(20 log10 v + 18) + 23, limited to 0 ... 40.
    static int litSegments(float v);

  protected:
    int picture(float v) const override;
};

class CReductionMeter : public CLevelMeter
{
  public:
    using CLevelMeter::CLevelMeter;

    // The reading is a linear gain, clamped to -1 ... 1; a fall below 5/18 k of the shown gain in one update
    // is limited to that factor.
    void setValue(float x) override;
    void draw(CDrawContext* context) override;
    // Lit segments for a gain: trunc(|20 log10 v + 0.5|), at most 21.
    static int litSegments(float v);

  protected:
    int picture(float v) const override { return litSegments(v); }
};
