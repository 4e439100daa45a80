#include "controls/CBufferedLabel.h"

#include "gui/COffscreenContext.h"

CBufferedLabel::CBufferedLabel(const CRect& aSize, const char* aText, CBitmap* background, long aStyle)
    : CTextLabel(aSize, aText, background, aStyle)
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
