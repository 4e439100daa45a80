// A view with a value: tag, listener, value range and default, gesture brackets (beginEdit and endEdit reach
// the plug-in through the frame's editor) and a background bitmap drawn from an offset.
// setValue and getValue may be called from any thread (hosts set parameters from where they like); all else
// runs on the user-interface thread.
#pragma once

#include "gui/CView.h"

#include <atomic>

class CControl;

class CControlListener
{
  public:
    virtual ~CControlListener() = default;
    // The control's value changed through the user.
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A click with modifier keys, offered before the control acts; non-zero when the listener took it.
    virtual long controlModifierClicked(CDrawContext* /*context*/, CControl* /*control*/, long /*buttons*/)
    {
        return 0;
    }
};

class CControl : public CView
{
  public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
             CBitmap* background = nullptr);

    virtual void setValue(float v) { value.store(v, std::memory_order_relaxed); }
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    virtual void setMin(float v) { vmin = v; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    virtual float getMax() const { return vmax; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    virtual float getDefaultValue() const { return defaultValue; }
    // Clamps the value into min ... max.
    virtual void bounceValue();

    void setTag(long t) { tag = t; }
    long getTag() const { return tag; }
    void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Gesture brackets around a change by the user, forwarded to the editor with the control's tag.
    virtual void beginEdit();
    virtual void endEdit();

    // Control + left click: brackets the change, sets the default value and reports it when it differs.
    // Returns true when the click was such a click.
    virtual bool checkDefaultValue(CDrawContext* context, long buttons);

    // Dirty while the value differs from the one last drawn, or when marked.
    bool isDirty() const override;
    void setDirty(bool state = true) override;

    void setBackOffset(const CPoint& o) { backOffset = o; }
    const CPoint& getBackOffset() const { return backOffset; }
    void setWheelInc(float inc) { wheelInc = inc; }
    float getWheelInc() const { return wheelInc; }

  protected:
    // Reports to the listener.
    void notifyValueChanged(CDrawContext* context);
    // The opening of every mouse handler: true when the mouse is enabled, there is a context and one of the
    // wanted buttons is down. A buttons of -1 (the handler's default) is first replaced by the buttons the
    // context reads now.
    bool takesPress(CDrawContext* context, long& buttons, long wanted = kLButton) const;

    CControlListener* listener;
    long tag;
    std::atomic<float> value{0.f};
    std::atomic<float> oldValue{1.f};
    float vmin = 0.f;
    float vmax = 1.f;
    float defaultValue = 0.5f;
    float wheelInc = 0.1f;
    CPoint backOffset;
};
