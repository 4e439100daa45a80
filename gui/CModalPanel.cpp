#include "gui/CModalPanel.h"

#include "gui/CDrawContext.h"
#include "gui/CFontRenderer.h"
#include "gui/CFrame.h"
#include "gui/CTextEdit.h"
#include "gui/PanelColors.h"

#include <algorithm>

namespace
{
constexpr CFont kCaptionFont = kSystemFont; // 12 px bold
constexpr CFont kTextFont = kNormalFont;    // 12 px
constexpr CCoord kMaxWidth = 380;
constexpr CCoord kMargin = 8;   // least room between the panel and the frame's edges
constexpr CCoord kPadding = 10; // inside the panel
constexpr CCoord kLineGap = 2;
constexpr CCoord kButtonWidth = 64;
constexpr CCoord kButtonHeight = 20;
constexpr CCoord kFieldHeight = 18;
// A tracking wait: the loop looks at the window again at least this often.
constexpr int kWaitMs = 50;

// The look of the kit's pop-up menus, with buttons a shade darker than the face.
constexpr CColor kPanelColor = PanelColors::kFace;
constexpr CColor kBorderColor = PanelColors::kBorder;
constexpr CColor kTextColor = PanelColors::kText;
constexpr CColor kButtonColor{225, 225, 225, 255};
constexpr CColor kButtonBorderColor{120, 120, 120, 255};
constexpr CColor kDefaultButtonColor = PanelColors::kHighlight;

int lineHeight(CFont font)
{
    return CFontRenderer::metrics(CFontDesc::fromFont(font)).height() + kLineGap;
}

// Splits the text into lines no wider than width: at line ends, then at blanks, and inside a word (a long
// path) where it alone is too wide. A tab is four blanks.
std::vector<std::string> wrap(const char* text, int width)
{
    const CFontDesc desc = CFontDesc::fromFont(kTextFont);
    const auto fits = [&](const std::string& line)
    { return CFontRenderer::textWidth(line.c_str(), desc) <= width; };
    std::vector<std::string> lines;
    std::string paragraph;
    const auto flush = [&]
    {
        // The paragraph's own indent (a tab in a question) stays on its first line.
        const size_t indent = std::min(paragraph.find_first_not_of(' '), paragraph.size());
        std::string line = paragraph.substr(0, indent);
        bool hasWord = false;
        size_t i = indent;
        while (i < paragraph.size())
        {
            const size_t blank = paragraph.find(' ', i);
            std::string word =
                paragraph.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
            i = blank == std::string::npos ? paragraph.size() : blank + 1;
            if (word.empty())
                continue;
            const std::string joined = hasWord ? line + ' ' + word : line + word;
            if (fits(joined))
            {
                line = joined;
                hasWord = true;
                continue;
            }
            if (hasWord)
                lines.push_back(line);
            line.clear();
            while (!word.empty() && !fits(word))
            {
                size_t cut = word.size() - 1;
                while (cut > 1 && !fits(word.substr(0, cut)))
                    --cut;
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = word;
            hasWord = !word.empty();
        }
        lines.push_back(line);
        paragraph.clear();
    };
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    {
        if (*c == '\n')
            flush();
        else
            paragraph += *c == '\t' ? std::string(4, ' ') : std::string(1, *c);
    }
    flush();
    // No blank lines at the end: a text ending in a line break shows none.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

void drawButton(CDrawContext* context, const CRect& rect, const char* label, bool isDefault)
{
    context->setFillColor(kButtonColor);
    context->fillRect(rect);
    context->setFrameColor(isDefault ? kDefaultButtonColor : kButtonBorderColor);
    context->setLineWidth(isDefault ? 2 : 1);
    context->drawRect(rect);
    context->setLineWidth(1);
    context->setFont(kTextFont);
    context->setFontColor(kTextColor);
    context->drawString(label, rect, false, kCenterText);
}

// The text field of a query: editing from the start, with its keys handed on by the panel.
class CPanelField : public CTextEdit
{
  public:
    CPanelField(const CRect& aSize, const char* aText) : CTextEdit(aSize, nullptr, -1, aText)
    {
        setFont(kTextFont);
        setFontColor(kTextColor);
        setBackColor(kWhiteCColor);
        setFrameColor(kButtonBorderColor);
        setHoriAlign(kLeftText);
    }
    void startEditing() { beginEditing(); }
};
} // namespace

CModalPanel::CModalPanel(const CRect& area, Kind aKind, const char* aCaption, const char* message)
    : CView(area), kind(aKind), caption(aCaption != nullptr ? aCaption : "")
{
    layout(area, message);
}

void CModalPanel::layout(const CRect& area, const char* message)
{
    const CCoord width = std::max<CCoord>(120, std::min<CCoord>(kMaxWidth, area.width() - 2 * kMargin));
    const CCoord inner = width - 2 * kPadding;
    lines = wrap(message, inner);
    const CCoord captionHeight = lineHeight(kCaptionFont);
    const CCoord textLine = lineHeight(kTextFont);
    // What does not fit in the frame is cut, and the last line shown says so.
    const CCoord fixed = 2 * kPadding + captionHeight + kPadding + kButtonHeight +
                         (kind == kTextQuery ? kFieldHeight + kPadding : 0) + kPadding;
    const size_t room = size_t(std::max<CCoord>(1, (area.height() - 2 * kMargin - fixed) / textLine));
    if (lines.size() > room)
    {
        lines.resize(room);
        lines.back() += "...";
    }
    const CCoord height = fixed + CCoord(lines.size()) * textLine;
    const CCoord left = area.left + (area.width() - width) / 2;
    const CCoord top = area.top + std::max<CCoord>(0, (area.height() - height) / 2);
    size = CRect(left, top, left + width, top + height);
    mouseableArea = size;

    CCoord y = top + kPadding + captionHeight + kPadding + CCoord(lines.size()) * textLine;
    if (kind == kTextQuery)
    {
        fieldRect = CRect(left + kPadding, y, left + width - kPadding, y + kFieldHeight);
        y += kFieldHeight + kPadding;
    }
    okRect = CRect(left + width - kPadding - kButtonWidth, y, left + width - kPadding, y + kButtonHeight);
    if (kind != kMessage)
        cancelRect =
            CRect(okRect.left - kPadding - kButtonWidth, y, okRect.left - kPadding, y + kButtonHeight);
}

void CModalPanel::draw(CDrawContext* context)
{
    context->setFillColor(kPanelColor);
    context->fillRect(size);
    context->setFrameColor(kBorderColor);
    context->setLineWidth(1);
    context->drawRect(size);

    CRect row(size.left + kPadding, size.top + kPadding, size.right - kPadding,
              size.top + kPadding + lineHeight(kCaptionFont));
    context->setFontColor(kTextColor);
    context->setFont(kCaptionFont);
    context->drawString(caption.c_str(), row, false, kLeftText);
    row.offset(0, row.height() + kPadding);
    context->setFont(kTextFont);
    const CCoord textLine = lineHeight(kTextFont);
    row.bottom = row.top + textLine;
    for (const std::string& line : lines)
    {
        context->drawString(line.c_str(), row, false, kLeftText);
        row.offset(0, textLine);
    }
    drawButton(context, okRect, "OK", true);
    if (kind != kMessage)
        drawButton(context, cancelRect, "Cancel", false);
    setDirty(false);
}

void CModalPanel::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (buttons == -1 && context != nullptr)
        buttons = context->getMouseButtons();
    if (!(buttons & kLButton))
        return;
    if (okRect.pointInside(where))
        answer(kOk);
    else if (kind != kMessage && cancelRect.pointInside(where))
        answer(kCancel);
}

long CModalPanel::onKeyDown(CKeyCode& key)
{
    switch (key.virt)
    {
    case CVirtualKey::kReturn:
    case CVirtualKey::kEnter:
        answer(kOk);
        return kKeyConsumed;
    case CVirtualKey::kEscape:
        answer(kCancel);
        return kKeyConsumed;
    default:
        // Everything else edits the field; no other view may take keys while the panel runs.
        if (field != nullptr)
            field->onKeyDown(key);
        return kKeyConsumed;
    }
}

CModalPanel::Result CModalPanel::run(CFrame* frame, Kind kind, const char* caption, const char* message,
                                     std::string* text)
{
    if (frame == nullptr || frame->getModalView() != nullptr)
        return kNoInput;
    CPlatformWindow* window = frame->getPlatformWindow();
    // A field being edited elsewhere ends its edit now, as it would on any click outside it.
    frame->setFocusView(nullptr);

    auto* panel = new CModalPanel(frame->getViewSize(), kind, caption, message);
    panel->remember(); // ours, beside the frame's
    frame->addView(panel);
    frame->setModalView(panel);
    CPanelField* field = nullptr;
    if (kind == kTextQuery)
    {
        field = new CPanelField(panel->fieldRect, text != nullptr ? text->c_str() : "");
        field->remember();
        frame->addView(field);
        panel->field = field;
        field->startEditing(); // takes the keyboard
    }
    else
    {
        window->takeKeyboardFocus();
    }

    // The answer comes from the input handled here; a panel taken off the frame meanwhile has none.
    while (panel->result == kPending && frame->isChild(panel))
    {
        frame->updateDirty();
        if (!window->dispatchModalInput(kWaitMs))
            break;
    }
    const Result result = panel->result == kPending ? kNoInput : panel->result;

    if (field != nullptr)
    {
        if (result == kOk && text != nullptr)
            *text = field->getEditText();
        panel->field = nullptr;
        frame->removeView(field); // gives the keyboard back
        field->forget();
    }
    else
    {
        window->releaseKeyboardFocus();
    }
    if (frame->getModalView() == panel)
        frame->setModalView(nullptr);
    frame->removeView(panel);
    panel->forget();
    frame->updateDirty();
    return result;
}

namespace
{
platform::IWindowDialogs::Answer answerOf(CModalPanel::Result result)
{
    switch (result)
    {
    case CModalPanel::kOk:
        return platform::IWindowDialogs::kOk;
    case CModalPanel::kCancel:
        return platform::IWindowDialogs::kCancel;
    default:
        return platform::IWindowDialogs::kNotShown;
    }
}
} // namespace

platform::IWindowDialogs::Answer CModalPanelDialogs::showMessage(const char* caption, const char* text)
{
    return answerOf(CModalPanel::run(frame, CModalPanel::kMessage, caption, text));
}

platform::IWindowDialogs::Answer CModalPanelDialogs::askOkCancel(const char* caption, const char* text)
{
    return answerOf(CModalPanel::run(frame, CModalPanel::kQuestion, caption, text));
}

platform::IWindowDialogs::Answer CModalPanelDialogs::askText(const char* caption, const char* prompt,
                                                             std::string& text)
{
    return answerOf(CModalPanel::run(frame, CModalPanel::kTextQuery, caption, prompt, &text));
}
