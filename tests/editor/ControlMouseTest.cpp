// The controls under the mouse and the keyboard, through the scripted input of the headless window: what each
// click, drag and typed value does to the parameter, and how often it reaches the host.
#include "EditorTestSupport.h"

#include "controls/CFader.h"
#include "controls/CStateButton.h"
#include "controls/CValueDisplay.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "limiter/LimiterParameters.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
const CPoint kInputGainTrack(74, 300); // below the knob at the default value
} // namespace

TEST_F(EditorTest, AClickOnTheFaderTrackOutsideTheKnobDoesNothing)
{
    openEditor();
    script().click(kInputGainTrack);
    idle();
    EXPECT_FLOAT_EQ(host->getParameter(kInputGain), 0.5f);
    EXPECT_EQ(automatedCount(kInputGain), 0);
}

TEST_F(EditorTest, DraggingTheKnobMovesTheParameterAndTheDisplay)
{
    openEditor();
    const CPoint grab = centre(editor->getFader(0)->knobRect());
    script().drag(grab, CPoint(grab.h, grab.v - 74));
    idle();
    EXPECT_NEAR(host->getParameter(kInputGain), 1.0f, 1e-6);
    EXPECT_STREQ(editor->getValueDisplay(0)->getText(), "+18.0 dB");
    EXPECT_GT(automatedCount(kInputGain), 0);
}

TEST_F(EditorTest, ShiftDraggingBy148PixelsChangesTheValueByATenth)
{
    openEditor();
    const CPoint grab = centre(editor->getFader(0)->knobRect());
    script().setModifiers(kShift).drag(grab, CPoint(grab.h, grab.v - 148), 8, kShift);
    idle();
    EXPECT_NEAR(host->getParameter(kInputGain), 0.6f, 1e-5);
}

TEST_F(EditorTest, ControlClickRestoresTheDefaultAndReportsItOnce)
{
    struct Case
    {
        VstInt32 index;
        float moved;
        float expectedDefault;
    };
    // Faders, buttons (Auto Gain on, Meter Mode off) and selectors (Dither Mode "None", Depth 100 %).
    const Case cases[] = {{kInputGain, 0.9f, 0.5f}, {kRelease, 0.7f, 0.0f},    {kAutoGain, 0.0f, 1.0f},
                          {kMeterMode, 1.0f, 0.0f}, {kDitherMode, 0.0f, 0.5f}, {kDitherDepth, 0.2f, 1.0f}};
    openEditor();
    host->setParameter(kDitherType, 0.25f); // shows the Depth selector
    for (const Case& c : cases)
    {
        host->setParameter(c.index, c.moved);
        CControl* control = c.index <= kOutputGain ? static_cast<CControl*>(editor->getFader(c.index))
                            : c.index <= kPeakHold
                                ? static_cast<CControl*>(editor->getButton(c.index - kAutoGain))
                                : editor->getSelector(c.index - kDitherMode);
        const int before = automatedCount(c.index);
        script().click(CPoint(control->getViewSize().left + 3, control->getViewSize().bottom - 3), kControl);
        idle();
        EXPECT_FLOAT_EQ(host->getParameter(c.index), c.expectedDefault) << c.index;
        EXPECT_EQ(automatedCount(c.index) - before, 1) << c.index;
    }
}

TEST_F(EditorTest, AnOnOffButtonReportsExactlyOneChangePerClick)
{
    openEditor();
    const CPoint safeMode = centre(editor->getButton(1)->getViewSize());
    ASSERT_FLOAT_EQ(host->getParameter(kSafeMode), 1.0f);

    // On: pressing keeps it on (pressed frame), releasing turns it off.
    script().moveTo(safeMode).press();
    idle();
    EXPECT_EQ(editor->getButton(1)->getState(), CStateButton::kOff); // the script ran out: released
    EXPECT_FLOAT_EQ(host->getParameter(kSafeMode), 0.0f);
    EXPECT_EQ(automatedCount(kSafeMode), 1);
    EXPECT_EQ(host->automated.back().second, 0.0f);

    // Off: on at once when pressed, stays on when released.
    script().click(safeMode);
    idle();
    EXPECT_FLOAT_EQ(host->getParameter(kSafeMode), 1.0f);
    EXPECT_EQ(automatedCount(kSafeMode), 2);
    EXPECT_EQ(editor->getButton(1)->getState(), CStateButton::kOn);
    EXPECT_EQ(editor->getButton(1)->currentFrame(), 2);
}

TEST_F(EditorTest, SelectorsStepForwardWrappingAndBackWithAlt)
{
    openEditor();
    const CPoint ditherMode = centre(editor->getSelector(0)->getViewSize());
    ASSERT_FLOAT_EQ(host->getParameter(kDitherMode), 0.5f);
    const float forward[] = {1.0f, 0.0f, 0.5f};
    for (float expected : forward)
    {
        script().click(ditherMode);
        idle();
        EXPECT_FLOAT_EQ(host->getParameter(kDitherMode), expected);
    }
    EXPECT_EQ(automatedCount(kDitherMode), 3);
    script().click(ditherMode, kAlt);
    idle();
    EXPECT_FLOAT_EQ(host->getParameter(kDitherMode), 0.0f);
    EXPECT_EQ(editor->getSelector(0)->currentFrame(), 0);
}

TEST(StateButton, SetValueWhilePressedLeadsBackIntoTheSequence)
{
    CStateButton* button = CStateButton::makeOnOff(CRect(0, 0, 10, 10), nullptr, 6, nullptr);
    button->setValue(1.f);
    EXPECT_EQ(button->getState(), CStateButton::kOn);
    button->setValue(0.5f);
    EXPECT_EQ(button->getState(), CStateButton::kOff);
    button->forget();
}

TEST_F(EditorTest, TypedValuesGoThroughTheFieldFormat)
{
    struct Case
    {
        VstInt32 index;
        const char* typed;
        float plain;
    };
    const Case cases[] = {
        {kOutputGain, "6", -6.0f}, // a positive number on a range ending at 0 means its negative
        {kInputGain, "99", 18.0f}, // above the maximum: the maximum
        {kInputGain, "abc", 0.0f}, // no number: the value for 0
        {kInputGain, "-4.5", -4.5f}, {kEnhance, "50", 50.0f},
    };
    openEditor();
    for (const Case& c : cases)
    {
        CValueDisplay* display = editor->getValueDisplay(c.index);
        script().click(centre(display->getViewSize()));
        for (int i = 0; i < 16; ++i)
            script().key(0, CVirtualKey::kBack);
        script().type(c.typed).key(0, CVirtualKey::kReturn);
        idle();
        EXPECT_NEAR(plugin->getPlainValue(c.index), c.plain, 0.01f) << c.typed;
        // The field's value stays the parameter's normalised value; the plain value is what it shows.
        EXPECT_FLOAT_EQ(display->getValue(), plugin->getParameter(c.index)) << c.typed;
        EXPECT_FLOAT_EQ(display->getPlainValue(), plugin->getPlainValue(c.index)) << c.typed;
        EXPECT_FALSE(display->isEditing());
    }
    EXPECT_STREQ(editor->getValueDisplay(kOutputGain)->getText(), "-6.00 dB");
}

TEST_F(EditorTest, AutomationNeverFightsADragOfTheSameParameter)
{
    openEditor();
    // What a fader does when its knob is grabbed and let go.
    editor->beginEdit(kRelease);
    host->setParameter(kRelease, 0.9f);
    host->setParameter(kAttack, 0.4f);
    EXPECT_FLOAT_EQ(editor->getFader(kRelease)->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(editor->getFader(kAttack)->getValue(), 0.4f);
    editor->endEdit(kRelease);
    host->setParameter(kRelease, 0.9f);
    EXPECT_FLOAT_EQ(editor->getFader(kRelease)->getValue(), 0.9f);
}

namespace
{
// The host calls of one parameter as letters: B begin, A automate, E end.
std::string gestureLetters(const CTestHost& host, VstInt32 index)
{
    std::string letters;
    for (const CTestHost::EditCall& call : host.editCalls)
        if (call.index == index)
            letters += call.opcode == audioMasterBeginEdit ? 'B'
                       : call.opcode == audioMasterEndEdit ? 'E'
                                                           : 'A';
    return letters;
}
} // namespace

TEST_F(EditorTest, TheWheelMovesTheFaderUnderThePointerInFineStepsOneGestureANotch)
{
    openEditor();
    // The keyboard focus stays on Input Gain, clicked last; the pointer then rests over Release.
    script().click(centre(editor->getFader(kInputGain)->knobRect()));
    idle();
    ASSERT_FLOAT_EQ(host->getParameter(kRelease), 0.0f);
    host->editCalls.clear();
    script().moveTo(centre(editor->getFader(kRelease)->getViewSize())).wheel(1.f).wheel(1.f);
    script().setModifiers(kShift).wheel(1.f).setModifiers(0).wheel(-3.f).wheel(-1.f);
    idle();
    EXPECT_FLOAT_EQ(host->getParameter(kInputGain), 0.5f);
    EXPECT_TRUE(gestureLetters(*host, kInputGain).empty());
    // +0.01, +0.01, +0.001 with Shift, then -0.03 down to the bottom, where a further notch changes nothing.
    EXPECT_NEAR(host->getParameter(kRelease), 0.0f, 1e-6f);
    EXPECT_EQ(gestureLetters(*host, kRelease), "BAEBAEBAEBAE");
    ASSERT_GE(host->automated.size(), 3u);
    EXPECT_NEAR(host->automated[1].second, 0.02f, 1e-6f);
    EXPECT_NEAR(host->automated[2].second, 0.021f, 1e-6f);
}

TEST_F(EditorTest, TheWheelStepsASelectorByOneValueAndLeavesOnOffButtonsAlone)
{
    openEditor();
    const CPoint ditherType = centre(editor->getSelector(1)->getViewSize());
    ASSERT_FLOAT_EQ(host->getParameter(kDitherType), 0.0f);
    script().moveTo(ditherType).wheel(1.f).wheel(1.f).wheel(-5.f).wheel(-1.f);
    script().moveTo(centre(editor->getButton(1)->getViewSize())).wheel(1.f).wheel(-1.f);
    idle();
    EXPECT_EQ(gestureLetters(*host, kDitherType), "BAEBAEBAE");
    ASSERT_EQ(automatedCount(kDitherType), 3);
    std::vector<float> values;
    for (const auto& entry : host->automated)
        if (entry.first == kDitherType)
            values.push_back(entry.second);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.5f, 0.0f}));
    EXPECT_FLOAT_EQ(host->getParameter(kSafeMode), 1.0f);
    EXPECT_EQ(automatedCount(kSafeMode), 0);
}

TEST_F(EditorTest, ATypedValueReachesTheHostAsOneGesture)
{
    openEditor();
    host->editCalls.clear();
    script().click(centre(editor->getValueDisplay(kAttack)->getViewSize()));
    for (int i = 0; i < 16; ++i)
        script().key(0, CVirtualKey::kBack);
    script().type("1").key(0, CVirtualKey::kReturn);
    idle();
    EXPECT_NEAR(plugin->getPlainValue(kAttack), 1.0f, 0.01f);
    EXPECT_EQ(gestureLetters(*host, kAttack), "BAE");
}
