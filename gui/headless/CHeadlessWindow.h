// The window backend without a window system: the frame renders into memory only, and input comes from a
// scripted timeline (CInputScript). Used by tests and by off-line rendering of the editor.
#pragma once

#include "gui/CInputScript.h"
#include "gui/CPlatformWindow.h"

class CHeadlessWindow : public CPlatformWindow
{
  public:
    bool open(CFrame* frame, void* parent, int width, int height) override;
    void close() override;
    bool isHeadless() const override { return true; }
    void dispatchEvents() override;
    void pollInput() override;
    long getMouseButtons() override { return script.getButtons(); }
    CPoint getMouseLocation() override { return script.getLocation(); }
    using CPlatformWindow::present;
    void present(const CPixelBuffer& buffer, const CRect* areas, size_t count) override;
    bool popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice) override;
    // One event of the script per call; false once it has run out.
    bool dispatchModalInput(int timeoutMs) override;

    CInputScript& getScript() { return script; }
    // The script of a frame that runs headless, else nullptr.
    static CInputScript* scriptOf(CFrame* frame);

    // What reached the screen, for tests: the number of presents and the union of their areas since the
    // last resetPresented, and the areas of the last present.
    int getPresentCount() const { return presentCount; }
    const CRect& getPresentedArea() const { return presented; }
    const std::vector<CRect>& getLastPresentedAreas() const { return lastAreas; }
    void resetPresented();
    // Where the last pop-up menu opened (frame coordinates) and how many have opened.
    CPoint getLastPopupLocation() const { return lastPopup; }
    int getPopupCount() const { return popupCount; }

  private:
    void dispatch(const CInputScript::Event& event);

    CFrame* frame = nullptr;
    CInputScript script;
    bool dispatching = false;
    int presentCount = 0;
    CRect presented;
    std::vector<CRect> lastAreas;
    CPoint lastPopup;
    int popupCount = 0;
};
