/*
 * Converts between the numbering and values of LV2 ports and the limiter's own parameters and
 * meters. CPortLayout works out where each port sits for one or two channels. A control value goes
 * through toNormalised on its way to the plug-in object and through toDisplay on its way back; a
 * meter reading goes through meterToPort and is turned back by portToMeterField. The tables are
 * indexed directly by parameter or meter number, so their rows must stay in that order.
 */
#include "lv2/Lv2Ports.h"

#include "params/ParameterMapping.h"
#include "engine/CLimiterEngine.h"
#include "limiter/LimiterParameters.h"

#include <algorithm>
#include <cmath>

namespace merlow::lv2
{

namespace
{
constexpr float kSwitchThreshold = 0.5f;

// In parameter order. Dither Mode's entries are 24-bit, none, 16-bit (plain 0, 1, 2); Dither Type's the
// five noise shapings; Dither Depth shows tens of percent, as its host text and the editor's selector do.
constexpr CControlPort kControls[kControlCount] = {
    {kInputGain, "input_gain", EControlKind::kContinuous, "db", 1.0f, 0, 0},
    {kAttack, "attack", EControlKind::kContinuous, "ms", 1.0f, 0, 0},
    {kRelease, "release", EControlKind::kContinuous, "ms", 1.0f, 0, 0},
    {kSoftKnee, "soft_knee", EControlKind::kContinuous, nullptr, 1.0f, 0, 0},
    {kEnhance, "enhance", EControlKind::kContinuous, "pc", 1.0f, 0, 0},
    {kOutputGain, "output_gain", EControlKind::kContinuous, "db", 1.0f, 0, 0},
    {kAutoGain, "auto_gain", EControlKind::kToggle, nullptr, 1.0f, 2, 0},
    {kSafeMode, "safe_mode", EControlKind::kToggle, nullptr, 1.0f, 2, 0},
    {kMeterMode, "meter_mode", EControlKind::kToggle, nullptr, 1.0f, 2, 0},
    {kAutoComp, "auto_comp", EControlKind::kToggle, nullptr, 1.0f, 2, 0},
    {kPeakHold, "peak_hold", EControlKind::kToggle, nullptr, 1.0f, 2, 0},
    {kDitherMode, "dither_mode", EControlKind::kEnumeration, nullptr, 1.0f, 3, 0},
    {kDitherType, "dither_type", EControlKind::kEnumeration, nullptr, 1.0f, 5, 0},
    {kDitherDepth, "dither_depth", EControlKind::kContinuous, "pc", 10.0f, 0, 11},
};

// The ranges are what the description tells hosts; meterToPort does not clamp to them, and a level
// can go down to kMeterFloorDb.
constexpr CMeterPort kMeters[kMeterCount] = {
    {kMeterInputL, "input_clip_l", "Input Clip L", true, 0.0f, 1.0f},
    {kMeterInputR, "input_clip_r", "Input Clip R", true, 0.0f, 1.0f},
    {kMeterPostGainL, "input_level_l", "Input Level L", false, -60.0f, 24.0f},
    {kMeterPostGainR, "input_level_r", "Input Level R", false, -60.0f, 24.0f},
    {kMeterReconstructionL, "recon_peak_l", "Reconstructed Peak L", false, -60.0f, 12.0f},
    {kMeterReconstructionR, "recon_peak_r", "Reconstructed Peak R", false, -60.0f, 12.0f},
    {kMeterOutputL, "output_peak_l", "Output Peak L", false, -60.0f, 6.0f},
    {kMeterOutputR, "output_peak_r", "Output Peak R", false, -60.0f, 6.0f},
    {kMeterGainMinimum, "gain_reduction", "Gain Reduction", false, 0.0f, 30.0f},
};
constexpr const char* kMonoMeterNames[kMeterCount] = {"Input Clip",         nullptr, "Input Level", nullptr,
                                                      "Reconstructed Peak", nullptr, "Output Peak", nullptr,
                                                      "Gain Reduction"};
// The left (or only) channel's meters and the gain reduction: what the mono editor reads.
constexpr int kMonoMeters[5] = {kMeterInputL, kMeterPostGainL, kMeterReconstructionL, kMeterOutputL,
                                kMeterGainMinimum};

// Full scale of each reading: the post-gain peaks are on the engine's internal scale, whose ceiling is
// 0.125; the reconstruction and output readings on the quarter scale.
double fullScale(int meter)
{
    if (meter == kMeterPostGainL || meter == kMeterPostGainR)
        return CLimiterEngine::kHeadroom;
    return 0.25;
}

// dB per log unit of the gain value: a gain value G is the linear gain 2^(32 G).
const double kDecibelsPerLogUnit = 32.0 * 20.0 * std::log10(2.0);

const CParameterDescriptor& row(int parameter)
{
    return kLimiterParameterTable[parameter];
}

// Rounds, then limits to 0 to entries - 1: with 3 entries, 1.4 gives 1 and 7 gives 2. In the
// default rounding mode halves go to the even neighbour, so 0.5 gives 0.
int nearestEntry(float display, int entries)
{
    const float rounded = std::nearbyint(display);
    return static_cast<int>(std::clamp(rounded, 0.0f, static_cast<float>(entries - 1)));
}
} // namespace

CPortLayout::CPortLayout(int channels) : channelCount(channels == 1 ? 1 : 2)
{
    // The notify port is the last one, so its index plus one is the count. Stereo has 4 audio
    // ports, controls at 4 to 17, enabled at 18, latency at 19, meters at 20 to 28 and messages at
    // 29 and 30, which makes 31. Mono ends at 24, which makes 25.
    portCount = notifyMessages() + 1;
}

// Undoes the index methods by testing the blocks in ascending order; the less-than tests rely on
// the earlier ones having failed. Expects an index below count().
CPortInfo CPortLayout::port(uint32_t index) const
{
    const auto n = static_cast<int>(index);
    if (n < channelCount)
        return {EPortKind::kAudioIn, n, -1, -1};
    if (n < 2 * channelCount)
        return {EPortKind::kAudioOut, n - channelCount, -1, -1};
    if (index < enabled())
        return {EPortKind::kControl, -1, n - 2 * channelCount, -1};
    if (index == enabled())
        return {EPortKind::kEnabled, -1, -1, -1};
    if (index == latency())
        return {EPortKind::kLatency, -1, -1, -1};
    if (index == controlMessages())
        return {EPortKind::kControlMessages, -1, -1, -1};
    if (index == notifyMessages())
        return {EPortKind::kNotifyMessages, -1, -1, -1};
    // What is left lies between latency and the message ports. Stereo index 24 gives meterAt(4);
    // mono index 19 gives kMonoMeters[1], the left post-gain peak.
    return {EPortKind::kMeter, -1, -1, meterAt(static_cast<int>(index - latency() - 1))};
}

int CPortLayout::meterAt(int n) const
{
    return channelCount == 2 ? n : kMonoMeters[n];
}

int CPortLayout::meterPort(int meter) const
{
    // Searches through meterAt, so it stays the inverse of port() in both layouts. In mono the
    // right channel's meters are not found and give -1.
    for (int n = 0; n < meterPortCount(); ++n)
        if (meterAt(n) == meter)
            return static_cast<int>(latency()) + 1 + n;
    return -1;
}

const CControlPort& controlPort(int parameter)
{
    return kControls[parameter];
}

const CMeterPort& meterPort(int meter)
{
    return kMeters[meter];
}

const char* meterName(int meter, int channels)
{
    return channels == 1 && kMonoMeterNames[meter] ? kMonoMeterNames[meter] : kMeters[meter].name;
}

float toNormalised(int parameter, float display)
{
    const CControlPort& port = kControls[parameter];
    const CParameterDescriptor& d = row(parameter);
    switch (port.kind)
    {
    case EControlKind::kToggle:
        return display > kSwitchThreshold ? 1.0f : 0.0f;
    case EControlKind::kEnumeration:
        // Entry k is the plain value k of the linear range 0 to entries - 1.
        return static_cast<float>(nearestEntry(display, port.entries)) / static_cast<float>(port.entries - 1);
    case EControlKind::kContinuous:
        break;
    }
    // Dither Depth shows ten times its plain value, so 50 on the port is plain 5.
    const float plain = display / port.displayScale;
    // A table row may run downwards, with minimum above maximum. Normalised 0 still belongs to
    // d.minimum, so the lower end of a reversed range is 1 and the upper end 0.
    const float lo = std::min(d.minimum, d.maximum);
    const float hi = std::max(d.minimum, d.maximum);
    const bool reversed = d.minimum > d.maximum;
    // Written as a negation so that NaN also lands here and takes the low end instead of reaching
    // the curve. Returning the ends directly keeps them exact, free of rounding in the curve.
    if (!(plain > lo))
        return reversed ? 1.0f : 0.0f;
    if (!(plain < hi))
        return reversed ? 0.0f : 1.0f;
    return plainToNormalisedValue(plain, d.minimum, d.maximum, d.curve, true);
}

float toDisplay(int parameter, float normalised)
{
    const CControlPort& port = kControls[parameter];
    const CParameterDescriptor& d = row(parameter);
    switch (port.kind)
    {
    case EControlKind::kToggle:
        return normalised > kSwitchThreshold ? 1.0f : 0.0f;
    // toNormalised gives 0, 0.5 and 1 for the three Dither Mode entries, which fall on separate
    // sides of the two thresholds, so they come back as 0, 1 and 2.
    case EControlKind::kEnumeration:
        if (parameter == kDitherMode)
            // The engine's own thresholds (CMerlowLimiter::applyParameter).
            return normalised < 0.33f ? 0.0f : normalised > 0.66f ? 2.0f : 1.0f;
        // Dither Type: the engine takes the plain value truncated.
        return std::trunc(
            normalisedToPlainValue(normalised, d.minimum, d.maximum, d.curve, true, kSwitchThreshold));
    case EControlKind::kContinuous:
        break;
    }
    return normalisedToPlainValue(normalised, d.minimum, d.maximum, d.curve, true, kSwitchThreshold) *
           port.displayScale;
}

float displayMinimum(int parameter)
{
    const CControlPort& port = kControls[parameter];
    if (port.kind != EControlKind::kContinuous)
        return 0.0f;
    return std::min(row(parameter).minimum, row(parameter).maximum) * port.displayScale;
}

float displayMaximum(int parameter)
{
    const CControlPort& port = kControls[parameter];
    if (port.kind != EControlKind::kContinuous)
        return static_cast<float>(port.entries - 1);
    return std::max(row(parameter).minimum, row(parameter).maximum) * port.displayScale;
}

float displayDefault(int parameter)
{
    return toDisplay(parameter, row(parameter).defaultValue);
}

float meterToPort(int meter, float reading)
{
    if (kMeters[meter].toggled)
        return reading >= 1.0f ? 1.0f : 0.0f;
    // Gain reduction is shown as positive dB, so the sign flips: a reading of -1/32 is a gain of
    // one half and gives about 6.02. Adding 0.0f turns the -0 of a zero reading into plain 0.
    if (meter == kMeterGainMinimum)
        return static_cast<float>(-static_cast<double>(reading) * kDecibelsPerLogUnit) + 0.0f;
    // Zero, negative and NaN readings stop here, before the logarithm.
    if (!(reading > 0.0f))
        return kMeterFloorDb;
    const double db = 20.0 * std::log10(static_cast<double>(reading) / fullScale(meter));
    return static_cast<float>(std::max(db, static_cast<double>(kMeterFloorDb)));
}

double portToMeterField(int meter, float portValue)
{
    if (kMeters[meter].toggled)
        return portValue >= 0.5f ? 1.0 : 0.0;
    if (meter == kMeterGainMinimum)
        return -static_cast<double>(portValue) / kDecibelsPerLogUnit;
    // The floor itself maps back to 0, so silence survives the round trip.
    if (!(portValue > kMeterFloorDb))
        return 0.0;
    // An output peak of -6.02 dB gives about 0.25 x 0.5 = 0.125 here, then 0.5 after the division
    // below.
    const double reading = fullScale(meter) * std::pow(10.0, static_cast<double>(portValue) / 20.0);
    // getMeterValue shows the output peaks on the quarter scale: the field is at full scale 1.
    return meter == kMeterOutputL || meter == kMeterOutputR ? reading / 0.25 : reading;
}

float strongerReading(int meter, float a, float b)
{
    // Works on raw readings, before meterToPort flips the sign: reduction makes the gain value
    // more negative, so the smaller one is the deeper.
    return meter == kMeterGainMinimum ? std::min(a, b) : std::max(a, b);
}

} // namespace merlow::lv2
