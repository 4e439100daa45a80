// The top of the view tree: it owns the window (through a platform backend), the frame buffer every view
// draws into, and the views. Views are drawn in the order they were added, later ones on top; the mouse goes
// to the topmost visible, mouse-enabled view under it (or only to the modal view while one is set), and so
// does the wheel; keys go to the view with the keyboard focus. idle() delivers input and redraws what is
// dirty.
//
// Scale: a frame of scale 2 lays its views out in the same (layout) pixels as at scale 1, but its frame
// buffer and window are twice as wide and high: every drawing context scales, and input from the window
// system (device pixels) maps back to layout pixels before a view sees it.
//
// Ownership: addView takes over the creator's reference; removeView(view, false) takes a view off without
// destroying it, and the caller then owns that reference. Destroying the frame forgets every view on it.
// User-interface thread only (views may be marked dirty from any thread, see CView).
#pragma once

#include "gui/CDrawContext.h"
#include "gui/CPixelBuffer.h"
#include "gui/CPlatformWindow.h"
#include "gui/CView.h"

#include <memory>
#include <vector>

class CEditorInterface;

class CFrame : public CView
{
  public:
    // systemWindow: the parent window (an X11 window id under Linux, an HWND under Windows) or nullptr to run
    // headless. If the window cannot be made, the frame still works in memory and isWindowOpen() is false.
    // size is in layout pixels; scale (1 or 2) is the device pixels per layout pixel.
    CFrame(const CRect& size, void* systemWindow, CEditorInterface* editor, int scale = 1);
    ~CFrame() override;

    bool isWindowOpen() const { return windowOpen; }
    bool isHeadless() const { return platform->isHeadless(); }
    CPlatformWindow* getPlatformWindow() const { return platform.get(); }
    CEditorInterface* getEditor() const { return editor; }
    int getScale() const { return scale; }
    // A point of the window (device pixels) in layout pixels.
    CPoint toLayout(const CPoint& devicePoint) const;
    void* getSystemWindow() const { return systemWindow; }

    // Views.
    bool addView(CView* view);
    bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    long getNbViews() const { return long(views.size()); }
    CView* getView(long index) const;

    // One modal view at a time: false when another one is already set. nullptr clears it.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // Input, from the backend (or directly in tests); positions in device pixels, as the window has them.
    void onMouseDown(const CPoint& where, long buttons);
    void onMouseMoved(const CPoint& where);
    // Keys go to the focused view, then to the modal view: kKeyConsumed or kKeyNotConsumed.
    long onKeyDown(CKeyCode& key) override;
    long onKeyUp(CKeyCode& key) override;
    // Wheel at the mouse position: only the view under the mouse is offered it (the keyboard focus plays no
    // part). true when taken.
    bool onMouseWheel(float distance);
    // Dispatches a press to the view under where (the modal view only while one is set).
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    long getCurrentMouseButtons() { return platform->getMouseButtons(); }
    // In layout pixels.
    void getCurrentMouseLocation(CPoint& where) { where = toLayout(platform->getMouseLocation()); }
    // Runs a pop-up menu at where (layout pixels) through the window backend.
    bool popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice);

    // Delivers input, then redraws and shows what is dirty. Not reentrant: calls from inside a tracking
    // loop only redraw.
    void idle();
    // For tracking loops: takes pending mouse input and redraws what is dirty.
    void doIdleStuff();
    // Redraws every dirty view now and shows the result; returns the box around the area redrawn. Dirty
    // rectangles far apart are drawn and sent to the window system each by itself.
    CRect updateDirty();
    // What the last updateDirty sent to the window system, in device pixels.
    const std::vector<CRect>& getPresentedAreas() const { return presentedAreas; }
    // Redraws the rectangle (frame coordinates) on the next idle.
    void invalidRect(const CRect& rect);
    // The same for a rectangle of the window in device pixels (an expose from the window system).
    void invalidDeviceRect(const CRect& rect);
    // Draws the whole frame into the frame buffer (no presenting).
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& rect);
    void setBackground(CBitmap* bitmap) override;
    void setBackgroundColor(const CColor& color);

    // The frame buffer, in device pixels.
    const CPixelBuffer& getBuffer() const { return buffer; }
    // The context on the frame buffer, for handlers that run without one (keys, wheel).
    CDrawContext* getContext() { return &context; }
    // Draws the whole frame and writes it as PNG.
    bool renderToPng(const char* path);

    // Gesture brackets, forwarded to the editor.
    void beginEdit(long tag);
    void endEdit(long tag);

  private:
    bool isDirty() const override { return CView::isDirty(); }
    CView* viewAt(const CPoint& where) const;
    CRect layoutBounds() const { return CRect(0, 0, size.width(), size.height()); }

    CEditorInterface* editor;
    int scale;
    void* systemWindow;
    std::unique_ptr<CPlatformWindow> platform;
    CPixelBuffer buffer;
    CDrawContext context;
    std::vector<CView*> views;
    std::vector<CRect> invalidRects;
    std::vector<CRect> presentedAreas;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    CColor backgroundColor = kBlackCColor;
    bool windowOpen = false;
    bool inIdle = false;
};
