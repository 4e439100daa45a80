// The meters on their own: reading-to-segment mappings, ballistics, peak-hold marker, when a meter needs a
// redraw, and the lamp layout of the clip light.
#include "EditorTestSupport.h"

#include "controls/CClipLight.h"
#include "controls/CLevelMeter.h"
#include "controls/COutputMeter.h"
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

namespace
{
// Gives back the test's reference to a new meter or light through forget when the scope ends, also
// when a failed ASSERT leaves the test early. Keep it a local that is never copied, since each
// copy would call forget for the same reference.
template <class Meter> struct Owned
{
    explicit Owned(Meter* m) : meter(m) {}
    ~Owned() { meter->forget(); }
    Meter* operator->() const { return meter; }
    Meter* meter;
};

// The heights follow the segments, five rows each plus one: 41 x 5 + 1 = 206 for the input meter,
// 21 x 5 + 1 = 106 for the gain-reduction meter.
const CRect kTall(0, 0, 11, 206);
const CRect kShort(0, 0, 11, 106);
} // namespace

// Pairs of readings sit either side of a decibel step: 0.125 is -18.06 dB and lights 22, 0.126 is
// -17.99 dB and lights 23. At -1 dB (0.8913) the count is already 40, and 4.0 lights no more; just
// below -40 dB, at 0 and for a negative reading nothing lights.
TEST(MeterMapping, InputSegments)
{
    const struct
    {
        float reading;
        int lit;
    } cases[] = {{0.125f, 22}, {0.126f, 23},  {1.0f, 40},    {4.0f, 40},   {0.0f, 0},
                 {-0.5f, 0},   {0.1259f, 23}, {0.8913f, 40}, {0.0099f, 0}, {0.0101f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CInputMeter::litSegments(c.reading), c.lit) << c.reading;
}

// A reading of 0.25 counts as 0 dB. Up to there the 27 normal segments light; above it the over
// segments follow in half-decibel steps, so 0.266 (+0.54 dB) lights one, and 1.0 (+12 dB) stops at
// 12.
TEST(MeterMapping, OutputSegments)
{
    const struct
    {
        float reading;
        int normal, over;
    } cases[] = {{0.25f, 27, 0},
                 {0.266f, 27, 1},
                 {1.0f, 27, 12},
                 {0.0025f, 1, 0},
                 {0.002501f, 2, 0},
                 {0.002499f, 0, 0},
                 {0.0f, 0, 0},
                 // Either side of -6, -0.5, -10 and -20 dB.
                 {0.125f, 15, 0},
                 {0.126f, 16, 0},
                 {0.2360f, 26, 0},
                 {0.2375f, 27, 0},
                 {0.0791f, 12, 0},
                 {0.0252f, 7, 0}};
    for (const auto& c : cases)
    {
        const COutputMeter::Segments s = COutputMeter::litSegments(c.reading);
        EXPECT_EQ(s.normal, c.normal) << c.reading;
        EXPECT_EQ(s.over, c.over) << c.reading;
    }
}

// The reading is a gain, so a smaller one lights more: 0.5 is 6.02 dB down and lights 5, 0.4677 is
// 6.6 dB down and lights 6. At 21.5 dB down (0.0841) all 21 are lit.
TEST(MeterMapping, GainReductionSegments)
{
    const struct
    {
        float gain;
        int lit;
    } cases[] = {{1.0f, 0}, {0.5f, 5}, {0.1f, 19}, {0.0841f, 21}, {0.001f, 21}, {0.4677f, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(CReductionMeter::litSegments(c.gain), c.lit) << c.gain;
}

TEST(MeterBallistics, RisesAtOnceAndFallsByTheDecayCoefficient)
{
    Owned<CInputMeter> meter(new CInputMeter(kTall, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(meter->getSegmentCount(), 41);
    meter->setValue(0.8f);
    EXPECT_FLOAT_EQ(meter->getValue(), 0.8f);
    // A reading of 0 does not empty the meter: the held 0.8 times 0.85 is still above it and is
    // shown instead.
    meter->setValue(0.0f);
    EXPECT_FLOAT_EQ(meter->getValue(), 0.8f * 0.85f);
    meter->setValue(-1.0f);
    // The coefficient is 1 - 0.15 x factor, here 1 - 0.375 = 0.625; a factor of 1 gives 0.85.
    meter->setDecayFactor(2.5f);
    EXPECT_FLOAT_EQ(meter->getFallCoefficient(), 0.625f);
    // Above 6.67 the coefficient turns negative and every reading shows as it comes.
    meter->setDecayFactor(7.0f);
    meter->setValue(0.3f);
    // With factor 7 the coefficient is -0.05, so the held 0.3 would fall to -0.015 and the reading
    // of 0.1 wins.
    meter->setValue(0.1f);
    EXPECT_FLOAT_EQ(meter->getValue(), 0.1f);
    meter->setValue(0.0f);
    EXPECT_FLOAT_EQ(meter->getValue(), 0.0f);
}

TEST(MeterBallistics, GainReductionFallsAtMostToAFractionPerUpdate)
{
    Owned<CReductionMeter> meter(new CReductionMeter(kShort, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(meter->getSegmentCount(), 21);
    meter->setValue(1.0f);
    // After 1.0 the floor is 0.85 x 0.2777778, about 0.236, so 0.5 passes unchanged. From 0.5 the
    // floor is about 0.118, which holds back the 0.01 that follows.
    meter->setValue(0.5f); // a normal drop follows the reading
    EXPECT_FLOAT_EQ(meter->getValue(), 0.5f);
    meter->setValue(0.01f); // below 0.85 x 5/18 of 0.5: limited
    EXPECT_NEAR(meter->getValue(), 0.5f * 0.85f * 0.2777778f, 1e-6);
    meter->setValue(3.0f); // clamped
    EXPECT_FLOAT_EQ(meter->getValue(), 1.0f);
}

TEST(OutputMeter, MarkerFollowsTheHighestTopAndTakesItsColour)
{
    Owned<COutputMeter> meter(new COutputMeter(kTall, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(meter->getMarkerRow(), COutputMeter::kNoMarker);
    meter->setValue(0.0252f); // -19.9 dB: 7 segments, top row 171
    EXPECT_EQ(meter->getMarkerRow(), 206 - 5 * 7 + 1);
    EXPECT_EQ(meter->getMarkerColour(), COutputMeter::kMarkerGreen);
    meter->setValue(0.2f); // -1.9 dB: yellow zone
    EXPECT_EQ(meter->getMarkerColour(), COutputMeter::kMarkerYellow);
    // The normal segments end at 206 - 5 x 27 = 71 and the over segments start at 61; the gap
    // holds the over light. Twelve of them reach up to 1, and the marker sits one row lower.
    meter->setValue(0.5f); // +6 dB over: top at 61 - 5 x 12
    EXPECT_EQ(meter->getMarkerRow(), 2);
    EXPECT_EQ(meter->getMarkerColour(), COutputMeter::kMarkerRed);
    meter->setValue(0.0f); // only ever moves up
    EXPECT_EQ(meter->getMarkerRow(), 2);
    // Turning Peak Hold on forgets the marker gathered so far, colour included.
    meter->setPeakHold(true);
    EXPECT_EQ(meter->getMarkerRow(), COutputMeter::kNoMarker);
    EXPECT_EQ(meter->getMarkerColour(), COutputMeter::kMarkerGreen);
}

// A reading that lights what is already shown draws nothing (a stopped transport's meters rest at 0, the
// gain-reduction meter at 1); one that lights other segments does.
TEST(MeterRedraw, OnlyAChangeOfTheLitSegmentsMarksAMeterDirty)
{
    CPixelBuffer window(11, 206, 0);
    CDrawContext context(nullptr, &window);
    // Drawing clears the dirty flag. Without a draw first, a flag left by the earlier value would
    // hide whether the next one sets it.
    const auto drawn = [&context](CLevelMeter* meter)
    {
        meter->draw(&context);
        return !meter->isDirty();
    };
    // For the input meter 0.53 and 0.52 are -5.5 and -5.7 dB, within one decibel step, and 0.52 is
    // above 0.85 x 0.53, so it is taken as it comes.
    const struct
    {
        const char* name;
        CLevelMeter* meter;
        float shown, same, other;
    } cases[] = {
        {"input", new CInputMeter(kTall, nullptr, 0, nullptr, nullptr), 0.53f, 0.52f, 0.6f},
        {"input at rest", new CInputMeter(kTall, nullptr, 0, nullptr, nullptr), 0.f, 0.f, 0.2f},
        {"output", new COutputMeter(kTall, nullptr, 0, nullptr, nullptr, nullptr), 0.2f, 0.199f, 0.1f},
        {"output at rest", new COutputMeter(kTall, nullptr, 0, nullptr, nullptr, nullptr), 0.f, 0.f, 0.1f},
        {"reduction at rest", new CReductionMeter(kShort, nullptr, 0, nullptr, nullptr), 1.f, 1.f, 0.5f},
    };
    for (const auto& c : cases)
    {
        c.meter->setValue(c.shown);
        ASSERT_TRUE(drawn(c.meter)) << c.name;
        for (int update = 0; update < 3; ++update)
        {
            c.meter->setValue(c.same);
            EXPECT_FALSE(c.meter->isDirty()) << c.name << " update " << update;
        }
        // The output meter does not get down to 0.1 in one update: 0.199 falls to 0.169, which
        // already loses segments.
        c.meter->setValue(c.other);
        EXPECT_TRUE(c.meter->isDirty()) << c.name;
        c.meter->forget();
    }

    // With Peak Hold on, a rising marker redraws; one that stays does not.
    Owned<COutputMeter> meter(new COutputMeter(kTall, nullptr, 0, nullptr, nullptr, nullptr));
    meter->setPeakHold(true);
    meter->setValue(0.f);
    ASSERT_TRUE(drawn(meter.meter));
    meter->setValue(0.f);
    EXPECT_FALSE(meter->isDirty());
    meter->setValue(0.25f);
    EXPECT_TRUE(meter->isDirty());
}

TEST(OutputMeter, LightRectangleFollowsTheMeterWidthWhenLinked)
{
    // The light is 11 wide in this meter of 13 until the meter is linked, and linking counts even
    // with no partner. The rectangle is relative to the meter: row 62 is window row 172.
    Owned<COutputMeter> meter(
        new COutputMeter(CRect(464, 110, 477, 316), nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(meter->getLightRect(), CRect(0, 62, 11, 69));
    meter->linkPartner(nullptr);
    EXPECT_EQ(meter->getLightRect(), CRect(0, 62, 13, 69));
}

TEST(ClipLight, LampRectangleFollowsTheAlignment)
{
    // A 5 x 3 lamp in an 11 x 7 light leaves 6 columns and 4 rows to share out: 3 columns each
    // side when centred, 2 rows above in every case. The bitmap is declared outside the loop so
    // that it outlives the lights pointing to it.
    CBitmap lamp(5, 3);
    const struct
    {
        int alignment;
        CRect expected;
    } cases[] = {{CClipLight::kAlignLeft, {0, 2, 5, 5}},
                 {CClipLight::kAlignRight, {6, 2, 11, 5}},
                 {CClipLight::kAlignCentre, {3, 2, 8, 5}}};
    for (const auto& c : cases)
    {
        Owned<CClipLight> light(
            new CClipLight(CRect(10, 10, 21, 17), nullptr, 23, &lamp, &lamp, nullptr, c.alignment));
        EXPECT_EQ(light->getLampRect(), c.expected) << c.alignment;
    }
}
