// Small fixtures shared by the kit's suites: bitmaps of known pixels, a listener that records, and an editor
// that records gesture brackets instead of reaching a plug-in.
#pragma once

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "gui/CModalPanel.h"
#include "gui/headless/CHeadlessWindow.h"

#include <string>
#include <utility>
#include <vector>

inline CBitmap* makeBitmap(int w, int h, CColor color)
{
    CBitmap* b = new CBitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->editPixels().setPixel(x, y, color.toPixel());
    return b;
}

// Each row y of the bitmap holds the colour (y, 0, 0): a strip whose rows tell where they came from.
inline CBitmap* makeRowCodedBitmap(int w, int h)
{
    CBitmap* b = new CBitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->editPixels().setPixel(x, y, CColor{uint8_t(y), uint8_t(x), 0, 255}.toPixel());
    return b;
}

inline bool sameRgb(CColor a, CColor b, int tolerance = 0)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

struct CRecordingListener : CControlListener
{
    void valueChanged(CDrawContext*, CControl* control) override
    {
        changes.emplace_back(control->getTag(), control->getValue());
    }
    long controlModifierClicked(CDrawContext*, CControl*, long buttons) override
    {
        modifierClicks.push_back(buttons);
        return takeModifierClicks ? 1 : 0;
    }
    std::vector<std::pair<long, float>> changes;
    std::vector<long> modifierClicks;
    bool takeModifierClicks = false;
};

// The geometry CModalPanel::run gives a panel of the same kind and texts on the same frame.
struct CPanelGeometry : CModalPanel
{
    CPanelGeometry(CFrame* frame, Kind aKind, const char* aCaption, const char* message)
        : CModalPanel(frame->getViewSize(), aKind, aCaption, message)
    {
    }
};

class CRecordingEditor : public AEffGUIEditor
{
  public:
    explicit CRecordingEditor(int width = 511, int height = 337) : AEffGUIEditor(nullptr)
    {
        rect.right = int16_t(width);
        rect.bottom = int16_t(height);
    }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parent, this);
        return frame->isWindowOpen();
    }
    void beginEdit(VstInt32 index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(VstInt32 index) override { log.push_back("end " + std::to_string(index)); }

    std::vector<std::string> log;
};

// A headless frame with an editor that records gestures; script() drives its input.
struct CHeadlessFixture
{
    CHeadlessFixture(int w = 200, int h = 150) : editor(w, h) { editor.open(nullptr); }
    CFrame* frame() { return editor.getFrame(); }
    CInputScript& script() { return *CHeadlessWindow::scriptOf(editor.getFrame()); }
    CHeadlessWindow& window()
    {
        return *static_cast<CHeadlessWindow*>(editor.getFrame()->getPlatformWindow());
    }
    // Runs the script through the frame's idle.
    void run() { frame()->idle(); }
    CColor pixel(int x, int y) { return frame()->getBuffer().getColor(x, y); }

    CRecordingEditor editor;
};
