#include "controls/CValueDisplay.h"

#include "gui/CFontRenderer.h"

CValueDisplay::CValueDisplay(const CRect& size, CControlListener* listener, long tag)
    : CTextEdit(size, listener, tag)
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
    char text[256] = {0};
    if (stringConvert)
        stringConvert(plainValue, text);
    else
        fieldFormat.format(plainValue, text, sizeof(text));
    text[sizeof(text) - 1] = 0;
    setText(text);
}

void CValueDisplay::bounceValue()
{
    char text[256];
    getText(text);
    setValue(fieldFormat.bounceValue(text));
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
