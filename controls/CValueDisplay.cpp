/*
 * Keeps the field's text in step with the plain value: a new value, range or resolution each ends
 * in updateText, which formats the text afresh. In the other direction, bounceValue reads the
 * typed text with the same field format.
 */
#include "controls/CValueDisplay.h"

#include "gui/CFontRenderer.h"

CValueDisplay::CValueDisplay(const CRect& aSize, CControlListener* aListener, long aTag)
    : CTextEdit(aSize, aListener, aTag)
{
    updateText();
}

void CValueDisplay::setPlainValue(float plain)
{
    plainValue = plain;
    updateText();
}

void CValueDisplay::updateText()
{
    char shown[256] = {0};
    // The converter is not told the buffer's size, so its text must fit in 256 characters,
    // terminator included.
    if (stringConvert)
        stringConvert(plainValue, shown);
    else
        fieldFormat.format(plainValue, shown, sizeof(shown));
    shown[sizeof(shown) - 1] = 0;
    setText(shown);
}

void CValueDisplay::bounceValue()
{
    char typed[256];
    getText(typed);
    setValue(fieldFormat.bounceValue(typed));
}

void CValueDisplay::setRange(float minimum, float maximum, int unit, int curve)
{
    fieldFormat.setRange(minimum, maximum, unit, curve);
    updateText();
}

void CValueDisplay::setFineResolution(bool on)
{
    fieldFormat.setFineResolution(on);
    updateText();
}

void CValueDisplay::setFieldFont(CFont font)
{
    setFont(font);
    setTxtFace(kCondensedFace);
    setFontSize(CFontDesc::fromFont(font).pixelSize - 2);
}
