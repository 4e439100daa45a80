// A text field edited in place with the keyboard. A left click (a double click under kDoubleClickStyle)
// starts editing and takes the keyboard focus; while editing, printable characters are inserted at the
// caret, Backspace and Delete remove, Left, Right, Home and End move the caret. Return or Enter, or the focus
// moving elsewhere, ends the edit: the text is taken and the listener gets valueChanged, bracketed by
// beginEdit/endEdit. Escape ends it without taking the text. A click with modifiers is first offered to the
// listener. At most 255 characters. User-interface thread, except setText (see CTextLabel).
#pragma once

#include "gui/CParamDisplay.h"

class CTextEdit : public CTextLabel
{
  public:
    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = nullptr,
              CBitmap* background = nullptr, long style = 0);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    long onKeyDown(CKeyCode& key) override;
    bool wantsFocus() const override { return true; }
    void takeFocus() override;
    void looseFocus() override;
    void removed(CFrame* parent) override;

    bool isEditing() const { return editing; }
    // The text being typed while editing.
    const std::string& getEditText() const { return editBuffer; }

  protected:
    void beginEditing();
    // Ends editing; with commit the typed text becomes the text and the listener is told.
    void endEditing(bool commit);

    std::string editBuffer;
    size_t caret = 0;
    bool editing = false;
    uint32_t lastClickTick = 0;
};
