// Controls under scripted input: slider drags, fine adjust, default value, keys and wheel; in-place text
// editing; the splash screen; a timed hold inside a tracking loop.
#include "GuiTestSupport.h"

#include "gui/CDrawContext.h"
#include "gui/CSlider.h"
#include "gui/CSplashScreen.h"
#include "gui/CTextEdit.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace
{

constexpr long kTag = 3;

// A fader as the editor builds one: 29 x 191 at (10, 5), knob 28 x 43, travel 148, value 0 at the bottom,
// no free click.
struct FaderFixture : CHeadlessFixture
{
    FaderFixture() : CHeadlessFixture(200, 250)
    {
        knob = makeBitmap(28, 43, kWhiteCColor);
        slider = new CVerticalSlider(CRect(10, 5, 39, 196), &listener, kTag, 77, 225, knob, nullptr,
                                     CPoint(0, 0), kBottom);
        slider->setFreeClick(false);
        slider->setDefaultValue(0.25f);
        slider->setValue(0.5f);
        frame()->addView(slider);
        knob->forget();
    }
    // A point on the knob for the current value, dy below its top.
    CPoint onKnob(int dy = 10) const
    {
        const CRect r = slider->handleRect();
        return CPoint(r.left + 5, r.top + dy);
    }
    CBitmap* knob;
    CVerticalSlider* slider;
    CRecordingListener listener;
};

TEST(Slider, KnobSitsWhereTheValuePutsIt)
{
    FaderFixture f;
    for (float v : {0.f, 0.5f, 1.f})
    {
        f.slider->setValue(v);
        EXPECT_EQ(f.slider->handleRect().top, 5 + int((1.f - v) * 148.f)) << v;
    }
}

TEST(Slider, ClickOnTheTrackOutsideTheKnobDoesNothing)
{
    FaderFixture f;
    f.script().drag(CPoint(20, 190), CPoint(20, 10));
    f.run();
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.5f);
    EXPECT_TRUE(f.listener.changes.empty());
    EXPECT_TRUE(f.editor.log.empty());
}

TEST(Slider, DragFollowsTheMouseWithinBracketsAndClamps)
{
    FaderFixture f;
    const CPoint start = f.onKnob();
    f.script().drag(start, CPoint(start.h, start.v - 37), 1);
    f.run();
    EXPECT_NEAR(f.slider->getValue(), 0.75f, 1.f / 148.f);
    ASSERT_EQ(f.listener.changes.size(), 1u);
    EXPECT_EQ(f.listener.changes[0].first, kTag);
    EXPECT_EQ(f.editor.log, (std::vector<std::string>{"begin 3", "end 3"}));

    // Far beyond the end: clamped to 1.
    f.script().drag(f.onKnob(), CPoint(start.h, -500), 3);
    f.run();
    EXPECT_FLOAT_EQ(f.slider->getValue(), 1.f);
    // A click on the knob without moving changes nothing.
    const size_t before = f.listener.changes.size();
    f.script().click(f.onKnob());
    f.run();
    EXPECT_EQ(f.listener.changes.size(), before);
}

TEST(Slider, ShiftDivides148PixelsDownToATenth)
{
    FaderFixture f;
    const CPoint start = f.onKnob();
    f.script()
        .moveTo(start)
        .press()
        .setModifiers(kShift)
        .moveTo(CPoint(start.h, start.v - 74))
        .moveTo(CPoint(start.h, start.v - 148))
        .release()
        .setModifiers(0);
    f.run();
    EXPECT_NEAR(f.slider->getValue(), 0.6f, 1e-5f);
}

TEST(Slider, ControlClickRestoresTheDefaultAndReportsItOnce)
{
    FaderFixture f;
    f.script().click(CPoint(20, 190), kControl); // anywhere on the control, even off the knob
    f.run();
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.25f);
    ASSERT_EQ(f.listener.changes.size(), 1u);
    EXPECT_FLOAT_EQ(f.listener.changes[0].second, 0.25f);
    EXPECT_EQ(f.listener.modifierClicks.size(), 1u); // offered to the listener first
    EXPECT_EQ(f.editor.log, (std::vector<std::string>{"begin 3", "end 3"}));

    // Already at the default: no report.
    f.script().click(f.onKnob(), kControl);
    f.run();
    EXPECT_EQ(f.listener.changes.size(), 1u);

    // A listener that takes modifier clicks stops the control.
    f.slider->setValue(0.9f);
    f.listener.takeModifierClicks = true;
    f.script().click(f.onKnob(), kControl);
    f.run();
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.9f);
}

TEST(Slider, ArrowKeysWithFocusAndTheWheel)
{
    FaderFixture f;
    f.script().click(f.onKnob());
    f.run();
    ASSERT_EQ(f.frame()->getFocusView(), f.slider);
    struct Step
    {
        unsigned char key;
        unsigned char modifier;
        float expected;
    };
    const Step steps[] = {
        {VKEY_UP, 0, 0.6f}, {VKEY_RIGHT, 0, 0.7f}, {VKEY_DOWN, MODIFIER_SHIFT, 0.69f}, {VKEY_LEFT, 0, 0.59f}};
    // The host's key records, as the editor receives them.
    for (const Step& s : steps)
    {
        VstKeyCode key{0, s.key, s.modifier};
        EXPECT_TRUE(f.editor.onKeyDown(key));
        EXPECT_NEAR(f.slider->getValue(), s.expected, 1e-5f);
    }
    VstKeyCode other{'q', 0, 0};
    EXPECT_FALSE(f.editor.onKeyDown(other));

    f.slider->setValue(0.95f);
    f.frame()->setFocusView(nullptr);
    f.script().moveTo(f.onKnob());
    f.run();
    EXPECT_TRUE(f.editor.onWheel(1.f));
    EXPECT_FLOAT_EQ(f.slider->getValue(), 1.f);
    f.script().moveTo(CPoint(150, 150)); // over nothing
    f.run();
    EXPECT_FALSE(f.editor.onWheel(1.f));
}

TEST(Slider, DrawsBackgroundAtItsOffsetAndAColourKeyedHandle)
{
    CHeadlessFixture f(100, 100);
    CBitmap* back = makeRowCodedBitmap(100, 100);
    CBitmap* handle = makeBitmap(10, 10, kMagentaCColor);
    handle->editPixels().setPixel(5, 5, kWhiteCColor.toPixel());
    auto* s = new CVerticalSlider(CRect(20, 30, 30, 80), nullptr, 0, 0, 40, handle, back, CPoint(20, 30));
    s->setValue(1.f); // handle at the top
    f.frame()->addView(s);
    handle->forget();
    back->forget();
    f.run();
    EXPECT_EQ(f.pixel(21, 31).red, 31); // background taken at the offset, under the key colour
    EXPECT_EQ(f.pixel(21, 31).green, 21);
    EXPECT_TRUE(sameRgb(f.pixel(25, 35), kWhiteCColor));
}

struct TextFixture : CHeadlessFixture
{
    TextFixture()
    {
        edit = new CTextEdit(CRect(10, 10, 90, 24), &listener, 5, "-6.0");
        frame()->addView(edit);
    }
    CTextEdit* edit;
    CRecordingListener listener;
};

TEST(TextEdit, TypingReplacesTheTextAndReturnReportsIt)
{
    TextFixture f;
    f.script().click(CPoint(20, 15));
    for (int i = 0; i < 4; ++i)
        f.script().key(0, CVirtualKey::kBack);
    f.script()
        .type("12.5")
        .key(0, CVirtualKey::kLeft)
        .key(0, CVirtualKey::kDelete)
        .key(0, CVirtualKey::kReturn);
    f.run();
    EXPECT_FALSE(f.edit->isEditing());
    EXPECT_STREQ(f.edit->getText(), "12.");
    ASSERT_EQ(f.listener.changes.size(), 1u);
    EXPECT_EQ(f.listener.changes[0].first, 5);
    EXPECT_EQ(f.frame()->getFocusView(), nullptr);
}

TEST(TextEdit, EscapeCancelsAndClickingElsewhereCommits)
{
    TextFixture f;
    f.script().click(CPoint(20, 15)).type("7").key(0, CVirtualKey::kEscape);
    f.run();
    EXPECT_STREQ(f.edit->getText(), "-6.0");
    EXPECT_TRUE(f.listener.changes.empty());

    f.script().click(CPoint(20, 15)).key(0, CVirtualKey::kHome).type("1").click(CPoint(150, 100));
    f.run();
    EXPECT_STREQ(f.edit->getText(), "1-6.0");
    EXPECT_EQ(f.listener.changes.size(), 1u);
    // Keys while not editing are not taken.
    VstKeyCode key{'x', 0, 0};
    EXPECT_FALSE(f.editor.onKeyDown(key));
}

TEST(TextEdit, EditingDrawsTheTypedTextInsideTheField)
{
    TextFixture f;
    f.edit->setFontColor(kWhiteCColor);
    f.edit->setBackColor(kBlackCColor);
    f.script().click(CPoint(20, 15)).type("88888888888888888888");
    f.run();
    ASSERT_TRUE(f.edit->isEditing());
    EXPECT_EQ(f.edit->getEditText(), "-6.088888888888888888888");
    // Ink only inside the field, although the text is wider than it.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
        {
            if (!(x >= 10 && x < 90 && y >= 10 && y < 24))
            {
                ASSERT_TRUE(sameRgb(f.pixel(x, y), kBlackCColor)) << x << "," << y;
            }
        }
}

TEST(SplashScreen, OpensModalAtTheDisplayRectAndClosesOnTheNextClick)
{
    CHeadlessFixture f;
    CRecordingListener listener;
    auto* below = new CTextEdit(CRect(0, 0, 200, 150), &listener, 1, "");
    CBitmap* picture = makeBitmap(60, 40, kRedCColor);
    auto* splash = new CSplashScreen(CRect(0, 0, 1, 1), &listener, 15, picture, CRect(70, 50, 130, 90));
    picture->forget();
    f.frame()->addView(below);
    f.frame()->addView(splash);

    f.script().click(CPoint(0, 0)); // the closed view's single pixel opens it
    f.run();
    EXPECT_EQ(f.frame()->getModalView(), splash);
    EXPECT_EQ(splash->getViewSize(), CRect(70, 50, 130, 90));
    EXPECT_TRUE(sameRgb(f.pixel(100, 70), kRedCColor));

    f.script().click(CPoint(10, 10)); // outside: reaches nobody
    f.run();
    EXPECT_FALSE(below->isEditing());
    f.script().click(CPoint(100, 70));
    f.run();
    EXPECT_EQ(f.frame()->getModalView(), nullptr);
    EXPECT_EQ(splash->getViewSize(), CRect(0, 0, 1, 1));
    EXPECT_FALSE(sameRgb(f.pixel(100, 70), kRedCColor));
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_FLOAT_EQ(listener.changes[0].second, 1.f);
    EXPECT_FLOAT_EQ(listener.changes[1].second, 0.f);

    // setValue opens without a click, and repeating it keeps the closed size to go back to.
    splash->setValue(1.f);
    splash->setValue(1.f);
    EXPECT_EQ(f.frame()->getModalView(), splash);
    f.script().click(CPoint(100, 70));
    f.run();
    EXPECT_EQ(splash->getViewSize(), CRect(0, 0, 1, 1));
}

// Holds the button for up to 400 ms like the A/B button: reports whether the hold ran out.
class CHoldButton : public CControl
{
  public:
    using CControl::CControl;
    void mouse(CDrawContext* context, CPoint&, long) override
    {
        const uint32_t start = platform::tickCountMs();
        heldLong = false;
        while (context->getMouseButtons() & kLButton)
        {
            if (platform::tickCountMs() - start >= 400)
            {
                heldLong = true;
                break;
            }
            doIdleStuff();
        }
        ++presses;
    }
    bool heldLong = false;
    int presses = 0;
};

TEST(InputScript, TimelineDrivesTimedHoldsAndEndsLoopsWhenItRunsOut)
{
    CHeadlessFixture f;
    auto* button = new CHoldButton(CRect(0, 0, 50, 50));
    f.frame()->addView(button);
    f.script().useAsClock(true);

    f.script().moveTo(CPoint(10, 10)).press().wait(150).wait(150).release();
    f.run();
    EXPECT_FALSE(button->heldLong);
    f.script().moveTo(CPoint(10, 10)).press().wait(150).wait(300).release();
    f.run();
    EXPECT_TRUE(button->heldLong);
    f.script().moveTo(CPoint(10, 10)).press(); // never released, no time passes: the loop still ends
    f.run();
    EXPECT_EQ(button->presses, 3);
    EXPECT_FALSE(button->heldLong);
    f.script().useAsClock(false);
}

} // namespace
