// A modal panel drawn over the frame, the kit's own message box: a caption, a message of one or more lines,
// for a query a one-line text field under it, and OK (with Cancel for questions and queries). run()
// shows it and handles the window's input until the user answers: Return or a click on OK answers OK,
// Escape or a click on Cancel answers Cancel. Meanwhile the rest of the frame takes no mouse or key input.
// The plug-in uses it where the system can show no dialog of its own. User-interface thread only.
#pragma once

#include "gui/CView.h"
#include "platform/WindowDialogs.h"

#include <string>
#include <vector>

class CTextEdit;

class CModalPanel : public CView
{
  public:
    enum Kind
    {
        kMessage,  // OK only
        kQuestion, // OK and Cancel
        kTextQuery // a text field, OK and Cancel
    };
    enum Result
    {
        kOk,
        kCancel,
        kNoInput, // the window can deliver no input (closed, or a headless script that ran out)
        kPending
    };

    // Shows the panel centred on the frame and returns the answer. For kTextQuery, text holds the field's
    // starting text and, after kOk, what the user typed. kNoInput also when the frame already shows a modal
    // view. The panel is gone from the frame when run returns.
    static Result run(CFrame* frame, Kind kind, const char* caption, const char* message,
                      std::string* text = nullptr);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    long onKeyDown(CKeyCode& key) override;

    Kind getKind() const { return kind; }
    const std::vector<std::string>& getLines() const { return lines; }
    const CRect& getOkRect() const { return okRect; }
    const CRect& getCancelRect() const { return cancelRect; }
    const CRect& getFieldRect() const { return fieldRect; }

  protected:
    CModalPanel(const CRect& area, Kind kind, const char* caption, const char* message);
    void layout(const CRect& area, const char* message);
    void answer(Result value) { result = value; }

    Kind kind;
    std::string caption;
    std::vector<std::string> lines; // the message, wrapped to the panel's width
    CRect okRect, cancelRect, fieldRect;
    CTextEdit* field = nullptr; // on the frame above the panel while it runs (kTextQuery only)
    Result result = kPending;
};

// The window dialogs of a frame: messages, questions and text queries as modal panels on it.
class CModalPanelDialogs : public platform::IWindowDialogs
{
  public:
    explicit CModalPanelDialogs(CFrame* aFrame) : frame(aFrame) {}
    Answer showMessage(const char* caption, const char* text) override;
    Answer askOkCancel(const char* caption, const char* text) override;
    Answer askText(const char* caption, const char* prompt, std::string& text) override;

  private:
    CFrame* frame;
};
