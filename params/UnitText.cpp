/*
 * Looks up unit labels in a table and prints values with fewer decimals as they grow, for the
 * units whose range is wide. The switch units choose their word from the normalised value, the
 * numeric ones print the plain value. The number of decimals is chosen before rounding, so 99.999
 * Hz prints as "100.00".
 */
#include "params/UnitText.h"

#include "params/CParameterDescriptor.h"

#include <cmath>
#include <cstdio>

namespace
{
// Indexed by ParameterUnit, so the order must follow the enum; a row left out at the end would be
// a null pointer.
constexpr const char* kUnitLabels[kUnitCount] = {"",  "",   "",  "dB", "", "Hz", "kHz", "mS",
                                                 "S", ":1", "%", "",   "", "",   "m",   "X"};

void writeDecibel(float p, char* text, size_t size)
{
    const float magnitude = std::fabs(p);
    // Smaller values would round to a signed "+0.000" or "-0.000". Above that, 0.5 gives "+0.500"
    // and 12.34 gives "+12.3".
    if (magnitude < 0.0005f)
        std::snprintf(text, size, "0.0");
    else if (magnitude < 1.0f)
        std::snprintf(text, size, "%+1.3f", p);
    else if (magnitude < 10.0f)
        std::snprintf(text, size, "%+2.2f", p);
    else
        std::snprintf(text, size, "%+2.1f", p);
}

void writeMillisecond(float p, char* text, size_t size)
{
    // 0.25 gives "0.250", 250 gives "250.0" and 1234.6 gives "1235"; negative values take this
    // first branch.
    if (p < 1.0f)
        std::snprintf(text, size, "%2.3f", p);
    else if (p < 100.0f)
        std::snprintf(text, size, "%2.2f", p);
    else if (p < 1000.0f)
        std::snprintf(text, size, "%3.1f", p);
    else // the nearest whole number, printed as a float so that no value can overflow an int
        std::snprintf(text, size, "%.0f", std::trunc(static_cast<double>(p) + 0.5));
}
} // namespace

const char* unitLabel(int unit)
{
    return unit >= 0 && unit < kUnitCount ? kUnitLabels[unit] : "";
}

void formatHostValue(int unit, float plain, float normalised, char* text, size_t size)
{
    if (size == 0)
        return;
    // Leaves an empty text for the units that print nothing below.
    text[0] = 0;
    const double p = plain;
    switch (unit)
    {
    case kUnitNone:
    case kUnitKilohertz:
    case kUnitTimes:
        std::snprintf(text, size, "%2.2f", p);
        break;
    case kUnitOnOff:
        // Exactly 0.5 still reads "Off".
        std::snprintf(text, size, "%s", normalised > 0.5f ? "On" : "Off");
        break;
    case kUnitInOut:
        std::snprintf(text, size, "%s", normalised > 0.5f ? "In" : "Out");
        break;
    case kUnitDecibel:
        writeDecibel(plain, text, size);
        break;
    case kUnitHertz:
        std::snprintf(text, size, plain < 100.0f ? "%2.2f" : plain < 1000.0f ? "%2.1f" : "%2.0f", p);
        break;
    case kUnitMillisecond:
        writeMillisecond(plain, text, size);
        break;
    case kUnitSecond:
        // 1 itself keeps three decimals: "1.000", but 1.5 gives "1.50".
        std::snprintf(text, size, plain <= 1.0f ? "%2.3f" : "%2.2f", p);
        break;
    case kUnitRatio:
        std::snprintf(text, size, plain <= 100.0f ? "%2.2f" : "%2.0f", p);
        break;
    case kUnitPercent:
        std::snprintf(text, size, plain == 0.0f ? "%2.1f" : "%2.2f", p);
        break;
    case kUnitMetre:
        std::snprintf(text, size, "%2.1f", p);
        break;
    default: // kUnitNoText, 11 to 13 and unknown codes
        break;
    }
}
