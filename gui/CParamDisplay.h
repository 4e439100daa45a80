// Text controls: CParamDisplay shows its value as text (through a conversion callback, or "%2.2f"), and
// CTextLabel shows a fixed text. Both draw, unless kNoDrawStyle is set: the background bitmap (at the back
// offset) or, when not transparent, the back colour; the frame (unless kNoFrame; k3DIn and k3DOut draw it
// as a bevel); then the text in the font, face and colour set, aligned horizontally and centred vertically,
// with a one-pixel shadow under kShadowText. Texts are 8-bit Windows Latin-1.
#pragma once

#include "gui/CControl.h"

#include <mutex>
#include <string>

class CParamDisplay : public CControl
{
  public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);

    void draw(CDrawContext* context) override;

    void setFont(CFont f)
    {
        fontID = f;
        setDirty(true);
    }
    CFont getFont() const { return fontID; }
    // A pixel size for the text instead of the numbered font's own (0 keeps the font's).
    void setFontSize(long pixels)
    {
        fontSize = pixels;
        setDirty(true);
    }
    long getFontSize() const { return fontSize; }
    void setTxtFace(long face)
    {
        txtFace = face;
        setDirty(true);
    }
    long getTxtFace() const { return txtFace; }
    void setFontColor(const CColor& c)
    {
        fontColor = c;
        setDirty(true);
    }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& c)
    {
        backColor = c;
        setDirty(true);
    }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& c)
    {
        frameColor = c;
        setDirty(true);
    }
    CColor getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& c)
    {
        shadowColor = c;
        setDirty(true);
    }
    CColor getShadowColor() const { return shadowColor; }
    void setHoriAlign(CHoriTxtAlign a)
    {
        horiTxtAlign = a;
        setDirty(true);
    }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    void setStyle(long s)
    {
        style = s;
        setDirty(true);
    }
    long getStyle() const { return style; }

    // Turns a value into text; the string has room for 256 characters.
    using StringConvert = void (*)(float value, char* string);
    void setStringConvert(StringConvert convert)
    {
        stringConvert = convert;
        setDirty(true);
    }

  protected:
    // The text for the current value.
    virtual std::string valueText() const;
    void drawBack(CDrawContext* context);
    void drawText(CDrawContext* context, const char* text, const CRect& area);

    CFont fontID = kNormalFontSmall;
    long fontSize = 0;
    long txtFace = kNormalFace;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kRedCColor;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    long style;
    StringConvert stringConvert = nullptr;
};

// The text may be replaced from any thread (a value display rewritten by a host's parameter change); it is
// held in a fixed buffer of 256 characters under a lock, and longer texts are cut.
class CTextLabel : public CParamDisplay
{
  public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, long style = 0);

    virtual void setText(const char* text);
    // The text as now set: a copy into the caller's buffer of 256 characters, or a pointer for use on the
    // user-interface thread while nothing else replaces the text.
    void getText(char* out) const;
    const char* getText() const { return text; }

  protected:
    std::string valueText() const override;

    mutable std::mutex textLock;
    char text[256] = {0};
};
