// The LV2 ports against the plug-in object they stand for: a display value a host sets reaches the engine as
// that setting through the VST build's own mapping, the labels are the object's host texts, the defaults are
// the programs' defaults, and a meter port carries the reading the editor would have taken.
#include "limiter/CMerlowLimiter.h"
#include "limiter/LimiterParameters.h"
#include "lv2/CLv2HostBridge.h"
#include "lv2/Lv2Ports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
using namespace merlow::lv2;

class Lv2PortTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect = std::make_unique<CMerlowLimiter>(&CLv2HostBridge::callback);
        bridge.attach(*effect);
        effect->open();
    }
    void TearDown() override { effect->close(); }

    std::string hostText(int parameter)
    {
        char text[256] = {};
        effect->getParameterDisplay(parameter, text);
        return text;
    }

    CLv2HostBridge bridge{2};
    std::unique_ptr<CMerlowLimiter> effect;
};

TEST_F(Lv2PortTest, ADisplayValueReachesTheEngineAsThatSettingThroughTheVstMapping)
{
    struct Case
    {
        int parameter;
        float display;
    };
    const Case cases[] = {
        {kInputGain, -18.0f},  {kInputGain, -6.5f},   {kInputGain, 0.0f},    {kInputGain, 5.25f},
        {kInputGain, 18.0f},   {kAttack, 0.06f},      {kAttack, 0.2321f},    {kAttack, 1.0f},
        {kRelease, 0.1f},      {kRelease, 3.7f},      {kRelease, 120.0f},    {kRelease, 1000.0f},
        {kSoftKnee, 2.5f},     {kSoftKnee, 10.0f},    {kEnhance, 62.5f},     {kEnhance, 125.0f},
        {kOutputGain, -18.0f}, {kOutputGain, -4.5f},  {kOutputGain, -0.05f}, {kOutputGain, 0.0f},
        {kDitherDepth, 30.0f}, {kDitherDepth, 55.0f},
    };
    for (const Case& c : cases)
    {
        effect->setParameter(c.parameter, toNormalised(c.parameter, c.display));
        // What the engine was given, in the display unit: the object's last applied plain value.
        const float applied = effect->getPlainValue(c.parameter) * controlPort(c.parameter).displayScale;
        EXPECT_NEAR(applied, c.display, 2e-6f * std::max(1.0f, std::fabs(c.display)))
            << kLimiterParameterTable[c.parameter].name << " = " << c.display;
        EXPECT_NEAR(toDisplay(c.parameter, effect->getParameter(c.parameter)), c.display,
                    2e-6f * std::max(1.0f, std::fabs(c.display)));
    }
}

TEST_F(Lv2PortTest, RangeEndsAndDefaultsAreTheProgramsOwnNormalisedValues)
{
    for (int p = 0; p < kControlCount; ++p)
    {
        const CParameterDescriptor& row = kLimiterParameterTable[p];
        SCOPED_TRACE(row.name);
        // A fresh LV2 instance holds exactly what a fresh VST instance holds.
        EXPECT_EQ(toNormalised(p, displayDefault(p)), row.defaultValue);
        EXPECT_EQ(toNormalised(p, displayMinimum(p)), 0.0f);
        EXPECT_EQ(toNormalised(p, displayMaximum(p)), 1.0f);
        // Beyond the range a host value is clamped to it.
        EXPECT_EQ(toNormalised(p, displayMinimum(p) - 1000.0f), 0.0f);
        EXPECT_EQ(toNormalised(p, displayMaximum(p) + 1000.0f), 1.0f);
    }
}

TEST_F(Lv2PortTest, TogglesAndEnumerationsTakeTheNearestEntryWhoseLabelIsTheHostText)
{
    struct Case
    {
        int parameter;
        float display;
        int entry;
        const char* text;
    };
    const Case cases[] = {
        {kAutoGain, 0.0f, 0, "Out"},      {kAutoGain, 0.4f, 0, "Out"},      {kAutoGain, 0.6f, 1, "In"},
        {kPeakHold, 1.0f, 1, "In"},       {kDitherMode, 0.0f, 0, "24"},     {kDitherMode, 1.4f, 1, "None"},
        {kDitherMode, 2.0f, 2, "16"},     {kDitherMode, 7.0f, 2, "16"},     {kDitherType, 0.0f, 0, "TPDF"},
        {kDitherType, 2.6f, 3, "Type 3"}, {kDitherType, 4.0f, 4, "Type 4"}, {kDitherType, -1.0f, 0, "TPDF"},
    };
    for (const Case& c : cases)
    {
        effect->setParameter(c.parameter, toNormalised(c.parameter, c.display));
        EXPECT_EQ(hostText(c.parameter), c.text)
            << kLimiterParameterTable[c.parameter].name << " = " << c.display;
        EXPECT_EQ(toDisplay(c.parameter, effect->getParameter(c.parameter)), static_cast<float>(c.entry));
    }
    // Values a VST host may have left between the entries name the entry the engine uses.
    EXPECT_EQ(toDisplay(kDitherMode, 0.45f), 1.0f);
    EXPECT_EQ(toDisplay(kDitherMode, 0.3299f), 0.0f);
    EXPECT_EQ(toDisplay(kDitherType, 0.74f), 2.0f);
}

TEST(Lv2Ports, LayoutsNumberEveryPortOnce)
{
    for (int channels : {1, 2})
    {
        const CPortLayout layout(channels);
        EXPECT_EQ(layout.count(),
                  static_cast<uint32_t>(2 * channels + kControlCount + 2 + layout.meterPortCount() + 2));
        int controls = 0, meters = 0, audio = 0;
        for (uint32_t i = 0; i < layout.count(); ++i)
        {
            const CPortInfo info = layout.port(i);
            if (info.kind == EPortKind::kControl)
            {
                EXPECT_EQ(layout.control(info.parameter), i);
                ++controls;
            }
            if (info.kind == EPortKind::kMeter)
            {
                EXPECT_EQ(layout.meterPort(info.meter), static_cast<int>(i));
                ++meters;
            }
            if (info.kind == EPortKind::kAudioIn || info.kind == EPortKind::kAudioOut)
                ++audio;
        }
        EXPECT_EQ(controls, kControlCount);
        EXPECT_EQ(meters, channels == 2 ? 9 : 5);
        EXPECT_EQ(audio, 2 * channels);
        EXPECT_EQ(layout.port(layout.enabled()).kind, EPortKind::kEnabled);
        EXPECT_EQ(layout.port(layout.latency()).kind, EPortKind::kLatency);
        EXPECT_EQ(layout.port(layout.controlMessages()).kind, EPortKind::kControlMessages);
        EXPECT_EQ(layout.port(layout.notifyMessages()).kind, EPortKind::kNotifyMessages);
        EXPECT_EQ(layout.notifyMessages() + 1, layout.count());
    }
    EXPECT_EQ(CPortLayout(1).meterPort(kMeterInputR), -1);
}

TEST(Lv2Ports, AMeterPortCarriesTheReadingTheEditorWouldHaveTaken)
{
    // Reading (as getMeterValue gives it) -> port value -> the engine field the UI's object reads back.
    struct Case
    {
        EMeter meter;
        float reading;
        float port;
        double field;
    };
    const Case cases[] = {
        {kMeterInputL, 1.0f, 1.0f, 1.0}, // input clip
        {kMeterInputL, 0.0f, 0.0f, 0.0},
        {kMeterPostGainL, 0.125f, 0.0f, 0.125}, // post-gain level at the ceiling
        {kMeterPostGainL, 0.25f, 6.0206f, 0.25},
        {kMeterReconstructionL, 0.25f, 0.0f, 0.25},   // reconstructed peak at full scale
        {kMeterOutputL, 0.25f, 0.0f, 1.0},            // output at full scale: an over
        {kMeterOutputL, 0.0f, kMeterFloorDb, 0.0},    // silence
        {kMeterGainMinimum, -0.05f, 9.63296f, -0.05}, // gain value -0.05 log units: 9.63 dB of reduction
        {kMeterGainMinimum, 0.0f, 0.0f, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.meter);
        const float port = meterToPort(c.meter, c.reading);
        EXPECT_NEAR(port, c.port, 1e-4f);
        EXPECT_NEAR(portToMeterField(c.meter, port), c.field, 1e-6 * std::max(1.0, std::fabs(c.field)));
    }
    EXPECT_EQ(portToMeterField(kMeterOutputL, meterToPort(kMeterOutputL, 0.25f)),
              1.0); // exactly, so the over light comes on
    EXPECT_EQ(strongerReading(kMeterOutputL, 0.1f, 0.2f), 0.2f);
    EXPECT_EQ(strongerReading(kMeterGainMinimum, -0.1f, -0.2f), -0.2f); // the deeper reduction
}

} // namespace
