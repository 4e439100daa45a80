// Time in the meters and the editor's meter updates, with the fake tick: light hold times, Peak Hold, clicks
// on the lights, the 40 ms gate with its forced update, and the redraws an idle window costs.
#include "EditorTestSupport.h"

#include "controls/CClipLight.h"
#include "controls/CLevelMeter.h"
#include "controls/COutputMeter.h"
#include "controls/CStateButton.h"
#include "gui/CFrame.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "limiter/LimiterParameters.h"

namespace
{
// One hold setting, with a time at which the light must still be lit and one at which it must be
// out, both counted from the over.
struct HoldCase
{
    int holdIndex;
    uint32_t stillLitAfterMs;
    uint32_t outAfterMs; // 0: never
};
// The hold time itself still belongs to the hold: with index 1 the light is lit at 2000 ms and out
// at 2001. Index 3 has no end to check, so it is only tried after a long wait.
const HoldCase kHoldCases[] = {{0, 0, 1}, {1, 2000, 2001}, {2, 5000, 5001}, {3, 1000000, 0}};
} // namespace

TEST(LightTiming, ClipLightHoldsForItsHoldTime)
{
    CFakeTick tick;
    for (const HoldCase& c : kHoldCases)
    {
        // A new light for each case, so that no hold carries over from the one before.
        CClipLight* light = new CClipLight(CRect(0, 0, 11, 7), nullptr, 23, nullptr, nullptr, nullptr, 0);
        light->setHoldIndex(c.holdIndex);
        CFakeTick::set(5000);
        // The hold counts from this over at tick 5000. The updates with false only check it: with
        // index 1 the one at 7000 does not start the hold again, or the light would still be lit
        // at 7001.
        light->updateOver(true);
        CFakeTick::set(5000 + c.stillLitAfterMs);
        light->updateOver(false);
        EXPECT_TRUE(light->isLit()) << c.holdIndex;
        if (c.outAfterMs)
        {
            CFakeTick::set(5000 + c.outAfterMs);
            light->updateOver(false);
            EXPECT_FALSE(light->isLit()) << c.holdIndex;
        }
        light->forget();
    }
}

TEST(LightTiming, OverLightHoldsForItsHoldTimeUnlessPeakHoldKeepsIt)
{
    CFakeTick tick;
    for (const HoldCase& c : kHoldCases)
    {
        COutputMeter* meter = new COutputMeter(CRect(0, 0, 11, 206), nullptr, 0, nullptr, nullptr, nullptr);
        meter->setHoldIndex(c.holdIndex);
        CFakeTick::set(5000);
        // The output meter takes its level and the over flag in one call, but the hold runs as in
        // the clip light: it starts here and is checked by the later calls without an over.
        meter->setLevelAndOver(0.3f, true);
        CFakeTick::set(5000 + c.stillLitAfterMs);
        meter->setLevelAndOver(0.1f, false);
        EXPECT_TRUE(meter->isOverLit()) << c.holdIndex;
        if (c.outAfterMs)
        {
            CFakeTick::set(5000 + c.outAfterMs);
            meter->setLevelAndOver(0.1f, false);
            EXPECT_FALSE(meter->isOverLit()) << c.holdIndex;
        }
        meter->forget();
    }

    COutputMeter* meter = new COutputMeter(CRect(0, 0, 11, 206), nullptr, 0, nullptr, nullptr, nullptr);
    meter->setPeakHold(true);
    meter->setLevelAndOver(0.3f, true);
    // A minute is far beyond 5 s, the longest hold that ends by itself.
    CFakeTick::advance(60000);
    meter->setLevelAndOver(0.0f, false);
    EXPECT_TRUE(meter->isOverLit());
    // Turning Peak Hold off puts the light out at once, with no further update.
    meter->setPeakHold(false);
    EXPECT_FALSE(meter->isOverLit());
    meter->forget();
}

TEST_F(EditorTest, ClickingAnInputClipLightClearsBothInStereo)
{
    openEditor();
    // Both lights are lit anew in each pass, because a click on either one has to clear the pair.
    for (int clicked = 0; clicked < 2; ++clicked)
    {
        editor->getClipLight(0)->setLit(true);
        editor->getClipLight(1)->setLit(true);
        script().click(centre(editor->getClipLight(clicked)->getViewSize()));
        idle();
        EXPECT_FALSE(editor->getClipLight(0)->isLit()) << clicked;
        EXPECT_FALSE(editor->getClipLight(1)->isLit()) << clicked;
    }
}

// In mono the second light is off the frame, but the object remains and its state can be set and
// read. That it stays lit shows the click does not reach a partner.
TEST_F(EditorTest, ClickingTheOnlyClipLightInMonoClearsJustThatOne)
{
    openEditor(1);
    editor->getClipLight(0)->setLit(true);
    editor->getClipLight(1)->setLit(true); // off the frame
    script().click(centre(editor->getClipLight(0)->getViewSize()));
    idle();
    EXPECT_FALSE(editor->getClipLight(0)->isLit());
    EXPECT_TRUE(editor->getClipLight(1)->isLit());
}

TEST_F(EditorTest, ClickingAnOverLightClearsItsPartnerToo)
{
    for (int channels : {2, 1})
    {
        openEditor(channels);
        COutputMeter* left = editor->getOutputMeter(0);
        COutputMeter* right = editor->getOutputMeter(1);
        left->setOverLit(true);
        right->setOverLit(true);
        const CRect r = left->getViewSize();
        // Only the light reacts, at rows 62 to 69 from the meter's top: 30 misses it, 65 hits it.
        script().click(CPoint(r.left + 5, r.top + 30)); // not the light: nothing
        idle();
        EXPECT_TRUE(left->isOverLit());
        script().click(CPoint(r.left + 5, r.top + 65)); // window row 175
        idle();
        EXPECT_FALSE(left->isOverLit());
        EXPECT_EQ(right->isOverLit(), channels == 1) << channels;
        // Closed here so that the next pass can open the editor with the other channel count.
        host->dispatch(effEditClose);
    }
}

TEST_F(EditorTest, HoldOptionAndPeakHoldReachTheLights)
{
    openEditor();
    // Without Peak Hold both kinds of light take overMode as their hold index. With it the clip
    // lights go to 3, the hold without an end, while the output meters keep index 1, as their own
    // Peak Hold already keeps the over light lit.
    const struct
    {
        int overMode;
        float peakHold;
        int clipHold, overHold;
    } cases[] = {{0, 0.f, 0, 0}, {2, 0.f, 2, 2}, {1, 1.f, 3, 1}, {3, 0.f, 3, 3}};
    for (const auto& c : cases)
    {
        editor->getSettings().overMode = c.overMode;
        host->setParameter(kPeakHold, c.peakHold); // applies the hold setting
        // overMode was written straight into the settings; this call passes it on even where
        // kPeakHold keeps its value, as between the first two cases.
        editor->applyHoldSetting();
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(editor->getClipLight(ch)->getHoldIndex(), c.clipHold) << c.overMode;
            EXPECT_EQ(editor->getOutputMeter(ch)->getHoldIndex(), c.overHold) << c.overMode;
        }
    }
}

TEST_F(EditorTest, MeterUpdatesWaitForAudioAndTheInterval)
{
    openEditor();
    CFakeTick::set(100000);
    processBlock();
    // A yes also starts the next interval, so each step asks just once.
    EXPECT_TRUE(editor->isMeterUpdateDue());
    CFakeTick::advance(39);
    processBlock();
    EXPECT_FALSE(editor->isMeterUpdateDue());
    // The no at 39 ms did not restart the interval, so one millisecond more completes the 40.
    CFakeTick::advance(1);
    processBlock();
    EXPECT_TRUE(editor->isMeterUpdateDue());

    // No audio: nothing until 1.28 s have passed, then every 40 ms.
    for (uint32_t elapsed = 40; elapsed <= 1280; elapsed += 40)
    {
        CFakeTick::advance(40);
        EXPECT_FALSE(editor->isMeterUpdateDue()) << elapsed;
    }
    CFakeTick::advance(1);
    EXPECT_TRUE(editor->isMeterUpdateDue());
    // After the first forced update only the interval counts: 20 ms is too soon and 40 ms is due,
    // with no block processed in between.
    CFakeTick::advance(20);
    EXPECT_FALSE(editor->isMeterUpdateDue());
    CFakeTick::advance(20);
    EXPECT_TRUE(editor->isMeterUpdateDue());
}

TEST_F(EditorTest, MetersShowTheAudioAndIdleWindowsDrawNothingUntilTheForcedUpdate)
{
    openEditor();
    CFakeTick::set(100000);
    processBlock(0.9f);
    idle(); // reads the meters
    EXPECT_GT(editor->getInputMeter(0)->getValue(), 0.f);
    EXPECT_GT(editor->getOutputMeter(1)->getValue(), 0.f);
    idle(); // draws them
    // Counting starts after both idles, or the drawing of the first values would be counted too.
    window().resetPresented();
    for (uint32_t elapsed = 40; elapsed <= 1280; elapsed += 40)
    {
        CFakeTick::advance(40);
        idle();
    }
    EXPECT_EQ(window().getPresentCount(), 0);
    // This step makes 1320 ms without audio, past the 1280 limit. The first idle lowers the values
    // and the second draws them.
    CFakeTick::advance(40);
    idle(); // forced update: the meters fall
    idle();
    EXPECT_GT(window().getPresentCount(), 0);
    EXPECT_TRUE(window().getPresentedArea().rectOverlap(editor->getInputMeter(0)->getViewSize()));
}

// A host with its transport stopped: the forced updates every 40 ms redraw nothing, whether the meters never
// moved or have fallen to rest after audio.
TEST_F(EditorTest, ForcedUpdatesDrawNothingWhileTheMetersRest)
{
    for (bool audioFirst : {false, true})
    {
        openEditor();
        CFakeTick::set(100000);
        if (audioFirst)
            processBlock(0.9f);
        // The first 32 updates fall within the wait, which leaves 168 for the fall to rest.
        for (int update = 0; update < 200; ++update) // 1.28 s, then the meters fall every 40 ms
        {
            CFakeTick::advance(40);
            idle();
        }
        // The level has to be exactly 0 before counting starts, since a meter still falling would
        // rightly redraw.
        ASSERT_EQ(editor->getOutputMeter(0)->getValue(), 0.f);
        window().resetPresented();
        for (int update = 0; update < 50; ++update)
        {
            CFakeTick::advance(40);
            idle();
        }
        EXPECT_EQ(window().getPresentCount(), 0) << audioFirst;
        host->dispatch(effEditClose);
    }
}

TEST_F(EditorTest, SlowBlockRatesMakeTheMetersFallFaster)
{
    // The sample rate and block size change only while the plug-in is suspended, as the VST
    // interface requires.
    host->suspend();
    host->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host->dispatch(effSetBlockSize, 0, 4096);
    host->resume();
    // There are 25 meter updates a second, one every 40 ms, against 44100 / 4096 = 10.8 blocks, so
    // the factor is 2.32. As a meter's decay factor that lowers the coefficient from 0.85 to about
    // 0.65.
    EXPECT_NEAR(editor->meterDecayFactor(), 25.0f / (44100.0f / 4096.0f), 1e-4);
    host->suspend();
    host->dispatch(effSetBlockSize, 0, 512);
    host->resume();
    // At 512 samples there are 86 blocks a second, more than the updates need. The quotient would
    // be 0.29, but the factor stays at 1.
    EXPECT_FLOAT_EQ(editor->meterDecayFactor(), 1.0f);
}

TEST_F(EditorTest, MeterModeDiscardsTheStalePeaksOfTheNewSource)
{
    openEditor();
    // The block has to run before the switch, because it gathers the peaks that must then be gone.
    // Meter 6 reading above 0 afterwards shows that audio did pass.
    processBlock(0.9f);
    host->setParameter(kMeterMode, 1.0f);
    // The reconstruction peaks gathered while they were not shown are gone.
    EXPECT_EQ(host->readMeter(4), 0.0f);
    EXPECT_EQ(host->readMeter(5), 0.0f);
    EXPECT_GT(host->readMeter(6), 0.0f);
}
