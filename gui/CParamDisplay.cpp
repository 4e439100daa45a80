/*
 * Turns a control's value, or a label's stored text, into pixels. Drawing fills the back and frame
 * first and then lays the text over them; the text comes from the virtual valueText, so a label
 * changes what is shown by overriding that alone. A label's text is shared between threads, so its
 * methods here take a lock for each access.
 */
#include "gui/CParamDisplay.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

#include <cstdio>
#include <cstring>

CParamDisplay::CParamDisplay(const CRect& aSize, CBitmap* background, long aStyle)
    : CControl(aSize, nullptr, 0, background), style(aStyle)
{
}

std::string CParamDisplay::valueText() const
{
    // The callback is given no length, so it must stay within 256 characters; the last byte is set
    // to zero afterwards so that a completely filled buffer still ends.
    char text[256] = {0};
    if (stringConvert)
        stringConvert(getValue(), text);
    else
        std::snprintf(text, sizeof(text), "%2.2f", double(getValue()));
    text[sizeof(text) - 1] = 0;
    return text;
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        drawBack(context);
        drawText(context, valueText().c_str(), size);
    }
    // Cleared even under kNoDrawStyle, where nothing was painted.
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    if (pBackground)
    {
        if (transparencyEnabled)
            pBackground->drawTransparent(context, size, backOffset);
        else
            pBackground->draw(context, size, backOffset);
    }
    else if (!transparencyEnabled)
    {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    if (style & (k3DIn | k3DOut))
    {
        const CColor light = kWhiteCColor;
        const CColor dark = CColor{64, 64, 64, 255};
        context->setLineWidth(1);
        // Dark left and top edges with light right and bottom ones look sunken; k3DOut swaps the
        // two.
        context->setFrameColor((style & k3DIn) ? dark : light);
        context->moveTo(CPoint(size.left, size.bottom - 1));
        context->lineTo(CPoint(size.left, size.top));
        context->lineTo(CPoint(size.right, size.top));
        context->setFrameColor((style & k3DIn) ? light : dark);
        context->moveTo(CPoint(size.right - 1, size.top + 1));
        context->lineTo(CPoint(size.right - 1, size.bottom - 1));
        context->lineTo(CPoint(size.left, size.bottom - 1));
    }
    else if (!(style & kNoFrame) && !transparencyEnabled && !pBackground)
    {
        context->setLineWidth(1);
        context->setFrameColor(frameColor);
        context->drawRect(size);
    }
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, const CRect& area)
{
    if (!text || !*text || (style & kNoTextStyle))
        return;
    CRect clip;
    context->getClipRect(clip);
    CRect inner = area;
    // Narrows the caller's clip instead of replacing it, while the text is still aligned in the
    // whole area. The old clip is put back at the end.
    context->setClipRect(CRect(inner).bound(clip));
    context->setFont(fontID, fontSize, txtFace);
    if (style & kShadowText)
    {
        CRect shadow = inner;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadow, false, horiTxtAlign);
    }
    context->setFontColor(fontColor);
    context->drawString(text, inner, false, horiTxtAlign);
    context->setClipRect(clip);
}

CTextLabel::CTextLabel(const CRect& aSize, const char* t, CBitmap* background, long aStyle)
    : CParamDisplay(aSize, background, aStyle)
{
    setText(t);
}

void CTextLabel::setText(const char* t)
{
    {
        std::lock_guard<std::mutex> guard(textLock);
        const char* next = t ? t : "";
        // Compares only the 255 characters that can be stored, so texts differing beyond them
        // count as equal and cause no redraw.
        if (std::strncmp(next, text, sizeof(text) - 1) == 0)
            return;
        std::strncpy(text, next, sizeof(text) - 1);
        text[sizeof(text) - 1] = 0;
    }
    setDirty(true);
}

void CTextLabel::getText(char* out) const
{
    if (!out)
        return;
    std::lock_guard<std::mutex> guard(textLock);
    // Copies all 256 bytes whatever the text's length, so a smaller buffer would be overrun.
    std::memcpy(out, text, sizeof(text));
}

std::string CTextLabel::valueText() const
{
    std::lock_guard<std::mutex> guard(textLock);
    return text;
}
