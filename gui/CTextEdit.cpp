/*
 * Edits a copy of the label's text, so the text proper stays unchanged until a commit. mouse()
 * takes the frame's focus and calls beginEditing(), which fills editBuffer; onKeyDown() then
 * changes only the buffer and the caret, an index from 0 to the buffer's size. Each way of
 * finishing goes through endEditing(), except removal from the frame, which drops the buffer. The
 * editing flag makes a second call to endEditing() do nothing, and the focus handling relies on
 * that.
 */
#include "gui/CTextEdit.h"

#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "platform/Clock.h"

namespace
{
constexpr size_t kMaxTextLength = 255;
constexpr uint32_t kDoubleClickMs = 400;
} // namespace

CTextEdit::CTextEdit(const CRect& aSize, CControlListener* l, long aTag, const char* t, CBitmap* background,
                     long aStyle)
    : CTextLabel(aSize, t, background, aStyle)
{
    setListener(l);
    setTag(aTag);
}

void CTextEdit::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    if ((buttons & kModifierMask) && listener && listener->controlModifierClicked(context, this, buttons))
        return;
    if (editing)
        return;
    if (style & kDoubleClickStyle)
    {
        const uint32_t now = platform::tickCountMs();
        // Unsigned subtraction stays right when the tick counter wraps: a click at 0xFFFFFFF0 and
        // one at 0x50 are 0x60 = 96 ms apart, within the 400. Zero means no earlier click.
        const bool isDouble = lastClickTick != 0 && now - lastClickTick <= kDoubleClickMs;
        lastClickTick = now;
        if (!isDouble)
            return;
        // Forgotten after a double click, so a third quick click starts a new pair.
        lastClickTick = 0;
    }
    // Focus moves before the edit begins: a field losing it commits and releases the keyboard,
    // which would otherwise undo the takeKeyboardFocus() in beginEditing().
    if (pParentFrame && pParentFrame->getFocusView() != this)
        pParentFrame->setFocusView(this);
    beginEditing();
}

void CTextEdit::beginEditing()
{
    editBuffer = valueText();
    caret = editBuffer.size();
    editing = true;
    if (pParentFrame)
        pParentFrame->getPlatformWindow()->takeKeyboardFocus();
    setDirty(true);
}

void CTextEdit::endEditing(bool commit)
{
    if (!editing)
        return;
    // Cleared before the listener is called, so a focus change made from there cannot commit
    // twice.
    editing = false;
    if (pParentFrame)
        pParentFrame->getPlatformWindow()->releaseKeyboardFocus();
    if (commit)
    {
        // The text is stored first, so the listener already finds the new one.
        setText(editBuffer.c_str());
        // A typed value is one gesture, as a drag is: hosts recording touch automation see it.
        beginEdit();
        notifyValueChanged(pParentFrame ? pParentFrame->getContext() : nullptr);
        endEdit();
    }
    setDirty(true);
}

// Gaining focus starts no edit by itself; mouse() calls beginEditing() after setting the focus.
void CTextEdit::takeFocus() {}

void CTextEdit::looseFocus()
{
    endEditing(true);
}

void CTextEdit::removed(CFrame* parent)
{
    if (editing && parent)
        parent->getPlatformWindow()->releaseKeyboardFocus();
    editing = false; // taken off mid-edit: the typed text is dropped
    CTextLabel::removed(parent);
}

long CTextEdit::onKeyDown(CKeyCode& key)
{
    if (!editing)
        return kKeyNotConsumed;
    switch (key.virt)
    {
    case CVirtualKey::kReturn:
    case CVirtualKey::kEnter:
        if (pParentFrame && pParentFrame->getFocusView() == this)
            pParentFrame->setFocusView(nullptr); // ends the edit through looseFocus
        else
            endEditing(true);
        return kKeyConsumed;
    case CVirtualKey::kEscape:
        // Must come before the focus is dropped: looseFocus() commits, and finds nothing to do
        // only because editing is already false.
        endEditing(false);
        if (pParentFrame && pParentFrame->getFocusView() == this)
            pParentFrame->setFocusView(nullptr);
        return kKeyConsumed;
    case CVirtualKey::kBack:
        if (caret > 0)
            editBuffer.erase(--caret, 1);
        break;
    case CVirtualKey::kDelete:
        if (caret < editBuffer.size())
            editBuffer.erase(caret, 1);
        break;
    case CVirtualKey::kLeft:
        if (caret > 0)
            --caret;
        break;
    case CVirtualKey::kRight:
        if (caret < editBuffer.size())
            ++caret;
        break;
    case CVirtualKey::kHome:
        caret = 0;
        break;
    case CVirtualKey::kEnd:
        caret = editBuffer.size();
        break;
    default:
    {
        const int32_t c = key.character;
        if (c < 32 || c == 127 || c > 255)
            return kKeyNotConsumed;
        // At the limit the key is still consumed, but nothing is inserted and the caret stays.
        if (editBuffer.size() < kMaxTextLength)
            editBuffer.insert(caret++, 1, char(c));
        break;
    }
    }
    setDirty(true);
    return kKeyConsumed;
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!editing)
    {
        CTextLabel::draw(context);
        return;
    }
    drawBack(context);
    // The caret must stay visible: texts wider than the field scroll to the left.
    context->setFont(fontID, fontSize, txtFace);
    const CFontDesc desc = CFontDesc::fromFont(fontID, fontSize, txtFace);
    const int full = CFontRenderer::textWidth(editBuffer.c_str(), desc);
    const int toCaret = CFontRenderer::textWidth(editBuffer.c_str(), int(caret), desc);
    CRect area = size;
    CHoriTxtAlign align = horiTxtAlign;
    if (full > size.width() - 2)
    {
        align = kLeftText;
        // Shifts the text so the caret lands at most width - 3 pixels from the left edge. With a
        // field from 10 to 110 and a 150 pixel text, a caret at its end gives a shift of 150 - 97
        // = 53, so the text starts at -43 and the caret is at 107. A caret 40 pixels in needs no
        // shift.
        area.left -= std::max(0, toCaret - (size.width() - 3));
        area.right = area.left + full + 2;
    }
    int textLeft = area.left;
    if (align == kCenterText)
        textLeft = area.left + (area.width() - full) / 2;
    else if (align == kRightText)
        textLeft = area.right - full;
    CRect clip;
    context->getClipRect(clip);
    context->setClipRect(CRect(size).bound(clip));
    const CHoriTxtAlign saved = horiTxtAlign;
    horiTxtAlign = align;
    drawText(context, editBuffer.c_str(), area);
    horiTxtAlign = saved;
    const CFontRenderer::Metrics m = CFontRenderer::metrics(desc);
    // With right-aligned text and the caret at its end, the sum equals size.right, one pixel
    // outside the half-open rectangle.
    const int x = std::min(int(size.right) - 1, textLeft + toCaret);
    const int top = size.top + (size.height() - m.height()) / 2;
    context->setFillColor(fontColor);
    context->fillRect(CRect(x, top, x + 1, top + m.height()));
    context->setClipRect(clip);
    setDirty(false);
}
