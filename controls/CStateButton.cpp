/*
 * Runs a bitmap button, either on/off or with several values, by walking a list of states. A press
 * takes one step along the list and the release another; updateValueFromState then derives the
 * control value, and the listener is called only if it changed. Values set from outside go the
 * other way: setValue derives the state and finds its place in the list again. state,
 * sequencePosition, valueIndex and pressed must therefore stay in step, and draw picks its frame
 * from state alone.
 */
#include "controls/CStateButton.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/COffscreenContext.h"

#include <algorithm>
#include <cmath>

// A negative entry ends the list and is added to its own position to wrap: -4 at position 4 leads
// back to 0. From off, the press already gives an on state, so the value changes at once; from on,
// the press shows the second kOnPressed, and the value drops to 0 only on release.
const int CStateButton::kOnOffSequence[] = {kOff, kOnPressed, kOn, kOnPressed, -4};
const int CStateButton::kSelectorSequence[] = {kMultiNormal, kMultiPressed, -2};
const int CStateButton::kFrameMap[8] = {0, 1, 2, 3, 0, 3, 0, 3};

// A value count above 0 makes the button a selector. A frame count of 0 or less becomes 1, which
// keeps the height division valid.
CStateButton::CStateButton(const CRect& aSize, CControlListener* aListener, long aTag, CBitmap* aBitmap,
                           int aFrameCount, const int* aStateSequence, const int* aFrameMap, int aValueCount)
    : CControl(aSize, aListener, aTag), bitmap(aBitmap), frameCount(aFrameCount > 0 ? aFrameCount : 1),
      stateSequence(aStateSequence), frameMap(aFrameMap), multiValue(aValueCount > 0),
      valueCount(aValueCount > 0 ? aValueCount : 0)
{
    if (aBitmap)
        aBitmap->remember();
    frameHeight = aBitmap ? aBitmap->getHeight() / this->frameCount : 0;
    state = multiValue ? kMultiNormal : kOff;
    CControl::setValue(0.f);
}

CStateButton::~CStateButton()
{
    delete buffer;
    if (bitmap)
        bitmap->forget();
}

CStateButton* CStateButton::makeOnOff(const CRect& size, CControlListener* listener, long tag,
                                      CBitmap* bitmap)
{
    return new CStateButton(size, listener, tag, bitmap, 4, kOnOffSequence, kFrameMap);
}

CStateButton* CStateButton::makeSelector(const CRect& size, CControlListener* listener, long tag,
                                         CBitmap* bitmap, int valueCount)
{
    return new CStateButton(size, listener, tag, bitmap, 4, kSelectorSequence, kFrameMap, valueCount);
}

void CStateButton::setLabels(int count, const char* const* texts)
{
    labelCount = texts ? count : 0;
    // Only the pointer is kept, so the caller's array and strings must stay alive while the button
    // can draw.
    labels = texts;
    setDirty(true);
}

void CStateButton::setValue(float v)
{
    if (multiValue)
    {
        CControl::setValue(v);
        // Rounds to the nearest index: with 5 values, 0.6 gives floor(2.4 + 0.5) = 2. The control
        // keeps 0.6 until a step or a wheel move writes an exact fraction.
        valueIndex = int(std::floor(v * float(valueCount - 1) + 0.5f));
        if (valueIndex < 0)
            valueIndex = 0;
        else if (valueIndex >= valueCount)
            valueIndex = valueCount - 1;
        state = pressed ? kMultiPressed : kMultiNormal;
    }
    else if (v > 0.5f)
    {
        CControl::setValue(1.f);
        state = pressed ? kOnPressed : kOn;
    }
    else
    {
        CControl::setValue(0.f);
        state = pressed ? kOffPressed : kOff;
    }

    // A state the sequence does not hold (an on/off button turned off by the host while held gives "off
    // pressed") parks the walk just before its wrap, so the next step returns to the sequence's first state.
    int position = 0;
    int lastPositive = 0;
    bool found = false;
    for (; stateSequence[position] >= 0; ++position)
    {
        if (stateSequence[position] == state)
        {
            found = true;
            break;
        }
        lastPositive = position;
    }
    sequencePosition = found ? position : lastPositive;
    setDirty(true);
}

void CStateButton::stepVisual()
{
    ++sequencePosition;
    int entry = stateSequence[sequencePosition];
    if (entry < 0)
    {
        sequencePosition += entry;
        entry = stateSequence[sequencePosition];
    }
    state = entry;
}

void CStateButton::stepForward()
{
    stepVisual();
    // The index moves on the press step only; the release step runs with pressed off and changes
    // just the look. The last value wraps to the first.
    if (multiValue && pressed && valueCount > 0)
        valueIndex = valueIndex + 1 >= valueCount ? 0 : valueIndex + 1;
}

void CStateButton::stepBack()
{
    stepVisual();
    if (multiValue && pressed && valueCount > 0)
        valueIndex = valueIndex == 0 ? valueCount - 1 : valueIndex - 1;
}

bool CStateButton::updateValueFromState()
{
    const float before = getValue();
    float now = before;
    switch (state)
    {
    case kOff:
    case kOffPressed:
        now = 0.f;
        break;
    case kOn:
    case kOnPressed:
        now = 1.f;
        break;
    default:
        // Index 3 of 5 values gives 3 / 4 = 0.75; a single value gives 0 and avoids dividing by 0.
        now = valueCount <= 1 ? 0.f : float(valueIndex) / float(valueCount - 1);
        break;
    }
    // The base setter leaves sequencePosition alone. The button's own setValue would find the
    // first kOnPressed at position 1 even when the walk stands on the second at 3, and the release
    // would then lead to on instead of off.
    CControl::setValue(now);
    return now != before;
}

bool CStateButton::checkDefaultValue(CDrawContext* context, long buttons)
{
    if ((buttons & (kLButton | kModifierMask)) != (kLButton | kControl))
        return false;
    const float before = getValue();
    beginEdit();
    setValue(getDefaultValue());
    if (getValue() != before)
        notifyValueChanged(context);
    // Waits for all three buttons to come up, so the edit spans the whole press. The result is
    // true even if the value was already the default, which stops mouse from stepping.
    while (context->getMouseButtons() & (kLButton | kMButton | kRButton))
        doIdleStuff();
    endEdit();
    return true;
}

void CStateButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesPress(context, buttons))
        return;
    if (checkDefaultValue(context, buttons))
        return;

    beginEdit();
    // Has to be set before the step, which moves a selector's index only while pressed is on.
    pressed = true;
    if (buttons & (kAlt | kApple))
        stepBack();
    else
        stepForward();
    setDirty(true);
    if (updateValueFromState())
        notifyValueChanged(context);

    while (context->getMouseButtons() & kLButton)
    {
        context->getMouseLocation(where);
        // Idle work goes on while the button is held, so a value may be set from outside; setValue
        // then chooses a pressed state.
        doIdleStuff();
    }

    // The released look is drawn by the idle that delivered the release; polling for more input here would
    // swallow the next click.
    pressed = false;
    stepForward();
    setDirty(true);
    if (updateValueFromState())
        notifyValueChanged(context);
    endEdit();
}

bool CStateButton::onWheel(CDrawContext* context, const CPoint&, float distance)
{
    if (!mouseEnabled || !multiValue || valueCount < 2 || pressed)
        return false;
    // Three moves of 0.4 add up to 1.2: one step is taken and 0.2 is kept. Unlike a press, the
    // wheel stops at the first and last value, and the move still counts as handled there.
    wheelRest += distance;
    const int steps = int(wheelRest); // whole notches; a part notch waits for the rest of it
    wheelRest -= float(steps);
    const int target = std::clamp(valueIndex + steps, 0, valueCount - 1);
    if (target != valueIndex)
    {
        beginEdit();
        setValue(float(target) / float(valueCount - 1));
        notifyValueChanged(context);
        endEdit();
    }
    return true;
}

void CStateButton::draw(CDrawContext* context)
{
    const int frame = frameMap[state];
    const CPoint source(0, frameHeight * frame);
    // A value without a label falls through to the plain bitmap. Labelled buttons go through the
    // buffer, so picture and text reach the window together.
    if (multiValue && labels && valueIndex < labelCount)
    {
        if (!buffer)
            buffer = new COffscreenContext(pParentFrame, size.width(), size.height(), kBlackCColor);
        const CRect local(0, 0, size.width(), size.height());
        if (bitmap)
            bitmap->draw(buffer, local, source);
        CRect textRect = local;
        if (pressed)
            textRect.offset(1, 1);
        buffer->setFontColor(fontColor);
        buffer->setFont(fontNumber, 0, fontStyle);
        buffer->drawString(labels[valueIndex], textRect, false, kCenterText);
        buffer->copyFrom(context, size);
    }
    else if (bitmap)
    {
        bitmap->draw(context, size, source);
    }
    setDirty(false);
}
