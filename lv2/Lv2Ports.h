// The ports of the LV2 plug-ins and what their values mean, derived from the limiter's parameter table so
// that the Turtle description, the DSP wrapper and the UI cannot disagree.
//
// Control ports carry the parameters in their display units (dB, ms, %, the 0/1 of a toggle, the number of
// an enumeration's entry), not the normalised values of the VST interface; toNormalised and toDisplay
// convert with the table's own curves, so a value a host sets reaches the engine as the same setting that
// the VST build gives the normalised value it maps to. Meter ports carry the readings of getMeterValue in
// dB (or 0/1 for the clip indicators); the UI turns them back into the engine's meter fields.
//
// Pure functions and constant tables: any thread, no allocation.
#pragma once

#include "engine/EMeter.h"

#include <cstdint>

namespace merlow::lv2
{

constexpr const char* kPluginUriStereo = "urn:vela-merlow:merlow-limiter:stereo";
constexpr const char* kPluginUriMono = "urn:vela-merlow:merlow-limiter:mono";
constexpr const char* kUiUri = "urn:vela-merlow:merlow-limiter:ui";
constexpr const char* kStateBankUri = "urn:vela-merlow:merlow-limiter:state#bank";
constexpr const char* kStateProgramUri = "urn:vela-merlow:merlow-limiter:state#program";

// The parameters with a control port: every one the host may automate (0 to 13).
constexpr int kControlCount = 14;
// The meter readings of the editor are named by EMeter (getMeterValue's index), kMeterCount of them.
// A level meter port below this reads as silence (the engine field 0).
constexpr float kMeterFloorDb = -160.0f;

enum class EPortKind
{
    kAudioIn,
    kAudioOut,
    kControl,         // a parameter (input)
    kEnabled,         // the host's bypass: 1 processes, 0 bypasses (input)
    kLatency,         // the plug-in's latency in samples (output)
    kMeter,           // a meter reading (output)
    kControlMessages, // atom messages from the UI (input)
    kNotifyMessages,  // atom messages to the UI (output)
};

enum class EControlKind
{
    kContinuous,  // a number in the display unit
    kToggle,      // 0 (Out) or 1 (In)
    kEnumeration, // 0, 1, ... count - 1: the entries of the host texts
};

struct CControlPort
{
    int parameter;
    const char* symbol;
    EControlKind kind;
    const char* unit;   // the LV2 unit's local name (db, ms, pc) or nullptr for none
    float displayScale; // display value = plain value x displayScale
    int entries;        // enumerations: the number of entries
    int rangeSteps;     // a stepping hint for hosts, 0 for none
};

struct CMeterPort
{
    EMeter meter; // getMeterValue's index
    const char* symbol;
    const char* name;
    bool toggled; // a clip indicator; the others are in dB
    float minimum, maximum;
};

// One port of a plug-in, in port-index order.
struct CPortInfo
{
    EPortKind kind;
    int channel;   // audio ports: 0 or 1
    int parameter; // control ports
    int meter;     // meter ports
};

// The port layout of the plug-in with one or two channels: audio inputs, audio outputs, the controls in
// parameter order, enabled, latency, the meters (all nine in stereo; the left ones and gain reduction in
// mono), then the two message ports.
class CPortLayout
{
  public:
    explicit CPortLayout(int channels);

    int channels() const { return channelCount; }
    uint32_t count() const { return portCount; }
    CPortInfo port(uint32_t index) const;

    uint32_t audioIn(int channel) const { return static_cast<uint32_t>(channel); }
    uint32_t audioOut(int channel) const { return static_cast<uint32_t>(channelCount + channel); }
    uint32_t control(int parameter) const { return static_cast<uint32_t>(2 * channelCount + parameter); }
    uint32_t enabled() const { return static_cast<uint32_t>(2 * channelCount + kControlCount); }
    uint32_t latency() const { return enabled() + 1; }
    uint32_t controlMessages() const { return latency() + 1 + static_cast<uint32_t>(meterPortCount()); }
    uint32_t notifyMessages() const { return controlMessages() + 1; }
    // The port of a meter, or -1 when this layout has none for it.
    int meterPort(int meter) const;
    int meterPortCount() const { return channelCount == 2 ? kMeterCount : 5; }
    // The meter of the n-th meter port.
    int meterAt(int n) const;

  private:
    int channelCount;
    uint32_t portCount;
};

const CControlPort& controlPort(int parameter);
const CMeterPort& meterPort(int meter);
// The name of a meter port in a layout of channels (mono ports drop the channel letter).
const char* meterName(int meter, int channels);

// A display value from the host to the normalised value the plug-in object stores. Toggles and enumerations
// take the nearest entry; numbers are clamped to the range, whose ends give exactly 0 and 1.
float toNormalised(int parameter, float display);
// The normalised value to the display value that names the same setting.
float toDisplay(int parameter, float normalised);
float displayMinimum(int parameter);
float displayMaximum(int parameter);
float displayDefault(int parameter);

// A reading of getMeterValue to the meter port's value.
float meterToPort(int meter, float reading);
// A meter port's value to the engine's meter field that getMeterValue turns into that reading.
double portToMeterField(int meter, float portValue);
// Which of two readings a meter port shows over an interval: the larger, or for gain reduction the deeper.
float strongerReading(int meter, float a, float b);

} // namespace merlow::lv2
