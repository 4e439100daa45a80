#include "controls/CBufferedLabel.h"

#include "gui/COffscreenContext.h"

CBufferedLabel::CBufferedLabel(const CRect& size, const char* text, CBitmap* background, long style)
    : CTextLabel(size, text, background, style)
{
}

CBufferedLabel::~CBufferedLabel()
{
    delete buffer;
}

void CBufferedLabel::draw(CDrawContext* context)
{
    if (!buffer)
        buffer = new COffscreenContext(pParentFrame, size.width(), size.height(), kBlackCColor);
    // The label draws in window coordinates; the buffer's offset maps them onto its own pixels.
    buffer->setOffset(CPoint(-size.left, -size.top));
    buffer->resetClipRect();
    CTextLabel::draw(buffer);
    buffer->copyFrom(context, size);
    setDirty(false);
}
