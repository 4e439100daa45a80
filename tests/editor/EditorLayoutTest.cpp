// The window: size, background, where every control sits in stereo and mono, the controls that come and go
// (right-channel meters, Dither Depth, the reconstruction buttons), and opening and closing.
#include "EditorTestSupport.h"

#include "controls/CClipLight.h"
#include "controls/CFader.h"
#include "controls/CLevelMeter.h"
#include "controls/COutputMeter.h"
#include "controls/CStateButton.h"
#include "controls/CValueDisplay.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "limiter/LimiterParameters.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace
{
// The name serves only the failure messages. The view pointer is borrowed from the editor, so an
// entry must not be kept once the window has closed.
struct Placement
{
    const char* name;
    CView* view;
    CRect expected;
};

// Call it after openEditor(), because the control pointers are read here, at the call. Rectangles
// are left, top, right, bottom in layout pixels at 100 %, so {60, 129, 89, 320} is 29 wide and 191
// high. Dither Depth is left out: with the default dither type it is off the frame, and the caller
// expects every entry to be on it.
std::vector<Placement> stereoPlacements(CMerlowLimiterEditor* e)
{
    return {
        {"Input Gain fader", e->getFader(0), {60, 129, 89, 320}},
        {"Attack fader", e->getFader(1), {117, 129, 146, 320}},
        {"Release fader", e->getFader(2), {167, 129, 196, 320}},
        {"Soft Knee fader", e->getFader(3), {217, 129, 246, 320}},
        {"Enhance fader", e->getFader(4), {327, 129, 356, 320}},
        {"Output Gain fader", e->getFader(5), {377, 129, 406, 320}},
        {"Input Gain display", e->getValueDisplay(0), {53, 104, 92, 114}},
        {"Attack display", e->getValueDisplay(1), {110, 102, 149, 114}},
        {"Release display", e->getValueDisplay(2), {160, 102, 199, 114}},
        {"Soft Knee display", e->getValueDisplay(3), {210, 102, 249, 114}},
        {"Enhance display", e->getValueDisplay(4), {320, 102, 359, 114}},
        {"Output Gain display", e->getValueDisplay(5), {370, 104, 409, 114}},
        {"Auto Gain button", e->getButton(0), {260, 241, 294, 264}},
        {"Safe Mode button", e->getButton(1), {260, 292, 294, 315}},
        {"Meter Mode button", e->getButton(2), {422, 101, 444, 123}},
        {"Auto Comp button", e->getButton(3), {422, 149, 444, 171}},
        {"Peak Hold button", e->getButton(4), {422, 197, 444, 219}},
        {"Dither Mode selector", e->getSelector(0), {413, 243, 454, 257}},
        {"Dither Type selector", e->getSelector(1), {413, 272, 454, 286}},
        {"input meter left", e->getInputMeter(0), {12, 110, 23, 316}},
        {"input meter right", e->getInputMeter(1), {36, 110, 47, 316}},
        {"clip light left", e->getClipLight(0), {12, 102, 23, 109}},
        {"clip light right", e->getClipLight(1), {36, 102, 47, 109}},
        {"output meter left", e->getOutputMeter(0), {464, 110, 475, 316}},
        {"output meter right", e->getOutputMeter(1), {488, 110, 499, 316}},
        {"gain-reduction meter", e->getReductionMeter(), {273, 109, 284, 215}},
    };
}

// Whether the frame shows the bitmap's own pixels at (x, y).
bool showsBitmapPixel(CFrame* frame, int id, int x, int y)
{
    // The isLoaded() test comes first, so a picture that cannot be loaded yields false instead of
    // a comparison against pixels that are not there.
    CBitmap bitmap(id);
    return bitmap.isLoaded() && frame->getBuffer().getPixel(x, y) == bitmap.getPixels().getPixel(x, y);
}
} // namespace

// The rectangle is requested before the window is opened, as a host does to size its own window
// first.
TEST_F(EditorTest, ReportsItsRectangleAndOpensOnTheStereoBackground)
{
    // Starts as null so that the check below proves the plug-in stored a pointer. The ERect it
    // points to belongs to the plug-in and is not freed here.
    ERect* r = nullptr;
    ASSERT_EQ(host->dispatch(effEditGetRect, 0, 0, &r), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->right - r->left, 511);
    EXPECT_EQ(r->bottom - r->top, 337);
    EXPECT_NE(host->effect()->flags & effFlagsHasEditor, 0);

    openEditor();
    idle();
    // The background is identified by its resource number, 128 for stereo and 206 for mono. The
    // pixel checks then confirm that the picture was really drawn and not merely assigned.
    EXPECT_EQ(editor->getBackground()->getResourceId(), 128);
    // Panel and title areas no control covers.
    for (CPoint p : {CPoint(250, 40), CPoint(300, 70), CPoint(100, 325), CPoint(505, 330)})
        EXPECT_TRUE(showsBitmapPixel(frame(), 128, p.h, p.v)) << p.h << "," << p.v;
}

TEST_F(EditorTest, EveryControlSitsWhereTheLayoutPutsIt)
{
    openEditor();
    for (const Placement& p : stereoPlacements(editor))
    {
        ASSERT_NE(p.view, nullptr) << p.name;
        EXPECT_EQ(p.view->getViewSize(), p.expected) << p.name;
        EXPECT_TRUE(onFrame(p.view)) << p.name;
    }
    // Dither Depth appears once the dither type is not TPDF.
    EXPECT_EQ(editor->getSelector(2)->getViewSize(), CRect(413, 301, 454, 315));
}

// With one meter on each side, the left input meter and its clip light sit 8 pixels further right
// than in stereo (12 to 20) and the output meter 10 (464 to 474).
TEST_F(EditorTest, OpensInMonoWithTheMonoBackgroundAndOneMeterEachSide)
{
    openEditor(1);
    idle();
    EXPECT_EQ(editor->getBackground()->getResourceId(), 206);
    EXPECT_EQ(editor->getInputMeter(0)->getViewSize(), CRect(20, 110, 31, 316));
    EXPECT_EQ(editor->getClipLight(0)->getViewSize(), CRect(20, 102, 31, 109));
    EXPECT_EQ(editor->getOutputMeter(0)->getViewSize(), CRect(474, 110, 485, 316));
    CRect mouseArea;
    // The area that reacts to the mouse is separate from the view rectangle. Both have to follow
    // the move, or clicks would still land at the stereo position.
    EXPECT_EQ(editor->getInputMeter(0)->getMouseableArea(mouseArea), CRect(20, 110, 31, 316));
    EXPECT_FALSE(onFrame(editor->getInputMeter(1)));
    EXPECT_FALSE(onFrame(editor->getOutputMeter(1)));
    EXPECT_FALSE(onFrame(editor->getClipLight(1)));
    EXPECT_EQ(editor->getOutputMeter(0)->getPartner(), nullptr);
    EXPECT_TRUE(showsBitmapPixel(frame(), 206, 30, 330));
}

TEST_F(EditorTest, SwitchingLayoutMovesTheLeftMetersAndKeepsTheRightOnes)
{
    openEditor();
    CInputMeter* left = editor->getInputMeter(0);
    CInputMeter* right = editor->getInputMeter(1);
    // A marker value: finding 0.5 again after the switch shows that the meter was moved with its
    // state kept.
    left->setValue(0.5f);

    editor->setChannelLayout(1);
    EXPECT_EQ(left->getViewSize(), CRect(20, 110, 31, 316));
    EXPECT_FLOAT_EQ(left->getValue(), 0.5f);
    EXPECT_FALSE(onFrame(right));

    editor->setChannelLayout(2);
    EXPECT_EQ(editor->getInputMeter(1), right); // the same control, put back
    EXPECT_TRUE(onFrame(right));
    EXPECT_EQ(left->getViewSize(), CRect(12, 110, 23, 316));
    // The partner link between the output meters is absent in mono and has to be restored along
    // with the right meter.
    EXPECT_EQ(editor->getOutputMeter(0)->getPartner(), editor->getOutputMeter(1));
    EXPECT_EQ(editor->getBackground()->getResourceId(), 128);

    // The layout in use again, or an invalid count (taken as stereo), changes nothing.
    const long views = frame()->getNbViews();
    editor->setChannelLayout(2);
    editor->setChannelLayout(7);
    EXPECT_EQ(frame()->getNbViews(), views);
}

TEST_F(EditorTest, DitherDepthSelectorShowsOnlyWhileTheTypeIsNotTpdf)
{
    openEditor();
    CStateButton* depth = editor->getSelector(2);
    EXPECT_FALSE(onFrame(depth));
    host->setParameter(kDitherType, 0.5f); // TYPE-2
    EXPECT_TRUE(onFrame(depth));
    EXPECT_EQ(editor->getSelector(1)->getValueIndex(), 2);
    host->setParameter(kDitherType, 0.75f);
    EXPECT_TRUE(onFrame(depth));
    host->setParameter(kDitherType, 0.0f);
    EXPECT_FALSE(onFrame(depth));
    EXPECT_EQ(editor->getSelector(2), depth);
}

TEST_F(EditorTest, ReconControlsComeOffTheFrameAndBackWithoutBeingDestroyed)
{
    openEditor();
    CStateButton* meterMode = editor->getButton(2);
    CStateButton* autoComp = editor->getButton(3);
    // Each state is requested twice because the second request finds the controls already there:
    // they must not be removed again when off the frame, nor lost when on it.
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        editor->setReconControlsHidden(true);
        EXPECT_FALSE(onFrame(meterMode));
        EXPECT_FALSE(onFrame(autoComp));
    }
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        editor->setReconControlsHidden(false);
        EXPECT_TRUE(onFrame(meterMode));
        EXPECT_TRUE(onFrame(autoComp));
    }
    // Hidden while closed: the next open leaves them off (and closing with them off destroys them).
    editor->setReconControlsHidden(true);
    host->dispatch(effEditClose);
    openEditor();
    // The button is fetched anew, since the close destroyed the controls that meterMode and
    // autoComp still point to.
    EXPECT_FALSE(onFrame(editor->getButton(2)));
    editor->setReconControlsHidden(false);
}

TEST_F(EditorTest, HostParametersMoveFadersDisplaysAndButtons)
{
    openEditor();
    // The gain is linear with 36 dB over the whole travel: 0.75 * 36 - 18 = +9. Output Gain ends
    // at 0 dB instead, so its value 0 is -18 dB.
    host->setParameter(kInputGain, 0.75f); // +9 dB
    EXPECT_FLOAT_EQ(editor->getFader(0)->getValue(), 0.75f);
    EXPECT_STREQ(editor->getValueDisplay(0)->getText(), "+9.00 dB");
    host->setParameter(kOutputGain, 0.0f);
    // A display's value as a control is normalised, like every other control's; it shows the plain value.
    EXPECT_FLOAT_EQ(editor->getValueDisplay(5)->getPlainValue(), -18.0f);
    EXPECT_FLOAT_EQ(editor->getValueDisplay(5)->getValue(), 0.0f);
    // Exactly 0.5 is the edge case: the comparison is strict, so it counts as off.
    host->setParameter(kSafeMode, 0.5f); // the test is v > 0.5
    EXPECT_EQ(editor->getButton(1)->getValue(), 0.f);
    // The dither type is still at its default here, so Depth is off the frame. Its selector has to
    // follow the parameter all the same, to be right when it appears.
    host->setParameter(kDitherDepth, 0.3f);
    EXPECT_EQ(editor->getSelector(2)->getValueIndex(), 3);
    host->setParameter(kAutoComp, 1.0f);
    host->setParameter(kDitherMode, 1.0f); // 16-bit: the orange over strip
    EXPECT_TRUE(editor->getOutputMeter(0)->getAltStrip());
    host->setParameter(kDitherMode, 0.5f); // no dither
    EXPECT_FALSE(editor->getOutputMeter(1)->getAltStrip());
    // One parameter drives two kinds of control, the peak hold of the output meters and the hold
    // index of the clip lights.
    host->setParameter(kPeakHold, 1.0f);
    EXPECT_TRUE(editor->getOutputMeter(0)->getPeakHold());
    EXPECT_EQ(editor->getClipLight(0)->getHoldIndex(), 3);

    // Release2 and the about box have no control: nothing changes.
    const float before = editor->getFader(2)->getValue();
    host->setParameter(kRelease2, 1.0f);
    host->setParameter(kAboutBox, 1.0f);
    EXPECT_FLOAT_EQ(editor->getFader(2)->getValue(), before);
}

TEST_F(EditorTest, OpeningAndClosingLeavesThePluginStateUntouched)
{
    // Values other than the defaults, so that a reset to the defaults during an open or close
    // would show up in the chunk.
    host->setParameter(kInputGain, 0.8f);
    host->setParameter(kDitherType, 0.25f);
    void* chunk = nullptr;
    const VstIntPtr size = host->dispatch(effGetChunk, 0, 0, &chunk);
    // A copy is needed because the chunk memory belongs to the plug-in, which may reuse it when
    // effGetChunk is called again.
    const std::vector<unsigned char> before((unsigned char*)chunk, (unsigned char*)chunk + size);
    for (int i = 0; i < 100; ++i)
    {
        // Alternates the layouts: i = 0 opens in mono (1), i = 1 in stereo (2), and so on, 50
        // times each.
        openEditor(i % 2 + 1);
        idle();
        host->dispatch(effEditClose);
        ASSERT_EQ(frame(), nullptr);
    }
    char name[64] = {};
    host->dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Default 1");
    chunk = nullptr;
    const VstIntPtr after = host->dispatch(effGetChunk, 0, 0, &chunk);
    ASSERT_EQ(after, size);
    EXPECT_EQ(std::vector<unsigned char>((unsigned char*)chunk, (unsigned char*)chunk + after), before);
}

TEST_F(EditorTest, RendersAPictureWithTheWindowClosedAndStaysClosed)
{
    // Feeds a signal through the plug-in first, so the picture is rendered from an instance that
    // has processed audio.
    processBlock(0.9f);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "merlow-editor-render.png";
    // A picture left by an earlier run would satisfy the size check below even if nothing were
    // written now.
    std::filesystem::remove(path);
    ASSERT_TRUE(editor->renderEditorPng(path.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(frame(), nullptr);
    std::filesystem::remove(path);
}

TEST_F(EditorTest, AHostThatClosesThePluginWithTheWindowOpenLeavesNothingBehind)
{
    openEditor(1); // the right-channel controls are off the frame, held by the editor
    idle();
    host.reset(); // effClose with the window still open
    // Both pointers dangle once the host is gone. TearDown() tests editor before it calls
    // isOpen(), so without the null it would reach into the destroyed editor.
    editor = nullptr;
    plugin = nullptr;
}
