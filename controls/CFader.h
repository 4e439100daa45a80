// The editor's vertical fader: the kit's slider with a knob bitmap (magenta keyed) over a drop shadow (alpha
// blended), repainting its own slot of the window background. Value 1 puts the knob at the top, 0 at the
// bottom; the knob travels the fader height minus the knob height. The wheel over a fader moves it by a
// hundredth of the range a notch, a thousandth with Shift.
// User-interface thread, except setValue (see CControl).
#pragma once

#include "gui/CSlider.h"

class CFader : public CVerticalSlider
{
  public:
    // Knob and shadow are both 28 x 43; background is the window background, drawn from the fader's own
    // top-left corner. The fader keeps a reference on every bitmap it is given.
    CFader(const CRect& size, CControlListener* listener, long tag, CBitmap* knob, CBitmap* shadow,
           CBitmap* background);
    ~CFader() override;

    void draw(CDrawContext* context) override;

    // Pixels the knob travels from value 1 to value 0.
    static constexpr CCoord kTravel = 148;
    static constexpr CCoord kKnobWidth = 28;
    static constexpr CCoord kKnobHeight = 43;
    // Value change of one wheel notch over the fader (a tenth of it with Shift).
    static constexpr float kWheelStep = 0.01f;

    // Where the knob is drawn for the current value, in window pixels.
    CRect knobRect() const;
    CBitmap* getShadow() const { return shadow; }

  private:
    CBitmap* shadow = nullptr;
};
