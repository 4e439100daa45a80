// A bitmap button driven by a walk through a sequence of visual states: on/off buttons (off, off pressed, on,
// on pressed) and multi-value selectors that step through their values on each press, optionally with a text
// label per value drawn over the bitmap. The bitmap holds its frames stacked vertically, frame 0 on top.
//
// State sequences list the visual states met on press and release; a negative entry -k means "go back k
// positions". They and the frame maps are shared constant tables; a button only points at them.
// User-interface thread only; the editor applies host changes there.
#pragma once

#include "gui/CControl.h"

class COffscreenContext;

class CStateButton : public CControl
{
  public:
    // Visual states.
    enum State
    {
        kOff = 0,
        kOffPressed,
        kOn,
        kOnPressed,
        kMultiNormal,
        kMultiPressed
    };

    // off, on pressed, on, on pressed, back to the start
    static const int kOnOffSequence[];
    // multi-value normal, pressed, back to the start
    static const int kSelectorSequence[];
    // bitmap frame for each of the eight possible states
    static const int kFrameMap[8];

    // valueCount 0 makes a two-state button; any other count a multi-value one. The button keeps a
    // reference on the bitmap.
    CStateButton(const CRect& size, CControlListener* listener, long tag, CBitmap* bitmap, int frameCount,
                 const int* stateSequence, const int* frameMap, int valueCount = 0);
    ~CStateButton() override;

    // An on/off button and a selector as the editor makes them (4 frames, shared tables).
    static CStateButton* makeOnOff(const CRect& size, CControlListener* listener, long tag, CBitmap* bitmap);
    static CStateButton* makeSelector(const CRect& size, CControlListener* listener, long tag,
                                      CBitmap* bitmap, int valueCount);

    void setValue(float v) override;
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // Control + left click: the default value, reported once if it changed, bracketed until the mouse is up.
    bool checkDefaultValue(CDrawContext* context, long buttons) override;
    // Over a selector of two or more values: one value a notch (up to the next, down to the previous),
    // stopping at the ends, each step bracketed by beginEdit/endEdit. Two-state buttons do not take the
    // wheel.
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;

    void setFont(CFont font)
    {
        fontNumber = font;
        setDirty(true);
    }
    void setFontColor(const CColor& color)
    {
        fontColor = color;
        setDirty(true);
    }
    void setFontStyle(long style)
    {
        fontStyle = style;
        setDirty(true);
    }
    // Texts for value indices 0 ... count - 1; the table must outlive the button.
    void setLabels(int count, const char* const* texts);
    // The label of a value index, or nullptr.
    const char* getLabel(int index) const
    {
        return labels && index >= 0 && index < labelCount ? labels[index] : nullptr;
    }
    CFont getFont() const { return fontNumber; }
    long getFontStyle() const { return fontStyle; }

    int getState() const { return state; }
    int getValueIndex() const { return valueIndex; }
    int getValueCount() const { return valueCount; }
    bool isMultiValue() const { return multiValue; }
    bool isPressed() const { return pressed; }
    // The bitmap frame shown now.
    int currentFrame() const { return frameMap[state]; }

  protected:
    virtual void stepForward();
    virtual void stepBack();
    // Derives the value from the visual state; true when it changed.
    virtual bool updateValueFromState();
    // The visual step shared by both directions.
    void stepVisual();

    CBitmap* bitmap;
    int frameCount;
    CCoord frameHeight;
    const int* stateSequence;
    const int* frameMap;
    int sequencePosition = 0;
    int state = kOff;
    bool pressed = false;
    bool multiValue;
    int valueCount;
    int valueIndex = 0;
    int labelCount = 0;
    const char* const* labels = nullptr;
    CColor fontColor = kBlackCColor;
    CFont fontNumber = kNormalFontSmaller;
    long fontStyle = 0;
    COffscreenContext* buffer = nullptr;
    float wheelRest = 0.f; // notches of a fine-grained wheel not yet stepped
};
