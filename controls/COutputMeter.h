// The output meter: 27 normal segments up to 0 dBFS (a 0.25 reading), the over light, and 12 over segments
// for +0.5 to +6 dB, with a peak-hold marker and an over light that holds for the time of its hold index.
// The two channels' meters are partners: a click on either over light clears both.
// User-interface thread only: the editor feeds readings from its idle and modes from its parameter calls.
#pragma once

#include "controls/CLevelMeter.h"

class COutputMeter : public CLevelMeter
{
  public:
    // Rows of the over light, from the meter's top.
    static constexpr CCoord kLightTop = 62;
    static constexpr CCoord kLightBottom = 69;
    static constexpr int kNoMarker = 1000;

    enum MarkerColour
    {
        kMarkerGreen,
        kMarkerYellow,
        kMarkerRed
    };

    // Segments lit for a reading: normal ones (0 ... 27) and over ones (0 ... 12).
    struct Segments
    {
        int normal = 0;
        int over = 0;
    };
    static Segments litSegments(float v);

    // The alternate strip is the lit strip with the orange over section; the meter keeps a reference on it.
    COutputMeter(const CRect& size, CControlListener* listener, long tag, CBitmap* litStrip,
                 CBitmap* unlitStrip, CBitmap* alternateStrip);
    ~COutputMeter() override;

    // Ballistics as every level meter, then the marker follows the highest lit top (a redraw only while
    // Peak Hold shows it).
    void setValue(float x) override;
    // Over-light timing (now from platform::tickCountMs), then setValue.
    void setLevelAndOver(float x, bool over);
    void setOverLit(bool lit);
    bool isOverLit() const { return overLit; }
    // Peak Hold mode; clears the marker, and switching it off also clears the over light.
    void setPeakHold(bool on);
    bool getPeakHold() const { return peakHold; }
    void setHoldIndex(int index) { holdIndex = index; }
    int getHoldIndex() const { return holdIndex; }
    void setAltStrip(bool on);
    bool getAltStrip() const { return useAlternate; }
    // The other channel's meter, or nullptr; also recomputes the light rectangle.
    void linkPartner(COutputMeter* partner);
    COutputMeter* getPartner() const { return partner; }

    int getMarkerRow() const { return markerRow; }
    MarkerColour getMarkerColour() const { return markerColour; }
    // The light rectangle in the meter's own coordinates.
    const CRect& getLightRect() const { return lightRect; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

  protected:
    int picture(float v) const override;

  private:
    // The top row of the lit area for a reading.
    CCoord litTop(const Segments& s) const;

    CBitmap* alternateStrip;
    bool useAlternate = false;
    bool peakHold = false;
    int markerRow = kNoMarker;
    MarkerColour markerColour = kMarkerGreen;
    bool overLit = false;
    uint32_t overTick = 0;
    int holdIndex = 0;
    CRect lightRect;
    COutputMeter* partner = nullptr;
};
