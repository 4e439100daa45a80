// The base of everything on a frame: a rectangle in window pixels, the area that takes the mouse, a dirty
// flag, an optional background bitmap, and the event entry points a frame calls.
// User-interface thread only, except setDirty and isDirty, which any thread may call (a host may set
// parameters from another thread; the frame redraws on its next idle).
#pragma once

#include "gui/CReferenceCounter.h"
#include "gui/GuiTypes.h"

#include <atomic>

class CBitmap;
class CDrawContext;
class CFrame;

class CView : public CReferenceCounter
{
  public:
    explicit CView(const CRect& size);
    ~CView() override;

    // Draws the view into the context (window coordinates). The base draws the background bitmap.
    virtual void draw(CDrawContext* context);
    // A press of the buttons (CButton mask with the modifiers) at where. Tracking loops run inside.
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
    // A key while the view has the keyboard focus: kKeyConsumed or kKeyNotConsumed.
    virtual long onKeyDown(CKeyCode& key);
    virtual long onKeyUp(CKeyCode& key);
    // Mouse wheel over the view, +1 per notch upwards (fractions from fine-grained wheels); the modifiers
    // held come from context->getMouseButtons(). true when taken.
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);

    // The view takes the keyboard focus when clicked.
    virtual bool wantsFocus() const { return false; }
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_relaxed); }
    // Marks the view for redrawing on the next idle.
    void invalid() { setDirty(true); }
    void redraw() { setDirty(true); }

    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    CRect& getViewSize(CRect& rect) const
    {
        rect = size;
        return rect;
    }
    const CRect& getViewSize() const { return size; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    CRect& getMouseableArea(CRect& rect) const
    {
        rect = mouseableArea;
        return rect;
    }
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }
    // Whether the point lies in the mouse area.
    virtual bool hitTest(const CPoint& where) const { return mouseableArea.pointInside(where); }

    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state) { transparencyEnabled = state; }
    bool getTransparency() const { return transparencyEnabled; }
    void setVisible(bool state);
    bool isVisible() const { return visible; }

    // The view remembers the bitmap and forgets its previous one.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return pBackground; }

    // Called by the frame when the view is added or taken off.
    virtual void attached(CFrame* parent);
    virtual void removed(CFrame* parent);
    CFrame* getFrame() const { return pParentFrame; }
    bool isAttached() const { return pParentFrame != nullptr; }

    // Lets the window system deliver mouse movement and releases and redraws what is dirty; tracking loops
    // call it while the button is held.
    void doIdleStuff();

  protected:
    CRect size;
    CRect mouseableArea;
    CFrame* pParentFrame = nullptr;
    CBitmap* pBackground = nullptr;
    std::atomic<bool> dirty{true};
    bool mouseEnabled = true;
    bool transparencyEnabled = false;
    bool visible = true;
};
