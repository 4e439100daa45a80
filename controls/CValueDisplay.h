// The numeric read-out of a parameter, edited in place: shows the plain value in the field format of the
// parameter's unit, and turns a typed text back into the parameter's normalised value (bounceValue).
// Its value as a control is the parameter's normalised value, as for every control of the kit; the plain
// value it shows is set apart, with setPlainValue. User-interface thread; the editor applies host changes
// there.
#pragma once

#include "gui/CTextEdit.h"
#include "params/CFieldFormat.h"

class CValueDisplay : public CTextEdit
{
  public:
    CValueDisplay(const CRect& size, CControlListener* listener, long tag);

    // Stores the plain value shown and rewrites the text.
    void setPlainValue(float plainValue);
    float getPlainValue() const { return plainValue; }
    // Replaces the value with the normalised value read from the current text (clamped into the range); the
    // text stays as typed until the next setPlainValue.
    void bounceValue() override;

    // The plain range, unit and curve of the parameter; picks the text format of the unit.
    void setRange(float minimum, float maximum, int unit, int curve);
    void setFineResolution(bool on);
    // The field's text face: DejaVu Sans Condensed two pixels below the numbered font's own size, which holds
    // the widest texts ("+10.00 dB" in font 6, "100.0 ms" in font 5) with a pixel to spare in the editor's
    // 39-pixel fields.
    void setFieldFont(CFont font);

    const CFieldFormat& getFieldFormat() const { return fieldFormat; }

  private:
    void updateText();

    CFieldFormat fieldFormat;
    float plainValue = 0.f;
};
