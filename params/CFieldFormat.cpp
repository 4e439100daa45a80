#include "params/CFieldFormat.h"

#include "params/ParameterMapping.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the decimal number at the start of text: blanks, an optional sign, digits with an optional point and
// exponent. Anything else ends the number; no number at all reads as 0. Unlike atof this ignores the C locale
// (which a host may have set to a decimal comma) and does not accept "inf", "nan" or hexadecimal, none of
// which is a value a user means to type.
double readDecimal(const char* text)
{
    const char* p = text;
    while (isBlank(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!isDigit(*p) && !(*p == '.' && isDigit(p[1])))
        return 0.0;

    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), magnitude, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
    {
        // Out of range of a double: tiny when the exponent is negative (a mantissa long enough to
        // overflow or underflow on its own does not fit a value field), otherwise huge.
        const char* exponent = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        magnitude = exponent != end && exponent[1] == '-' ? 0.0 : HUGE_VAL;
    }
    return negative ? -magnitude : magnitude;
}
} // namespace

void CFieldFormat::setRange(float newMinimum, float newMaximum, int unit, int newCurve)
{
    minimum = newMinimum;
    maximum = newMaximum;
    upper = std::max(newMinimum, newMaximum);
    curve = newCurve;
    switch (unit)
    {
    case kUnitDecibel:
        style = Style::decibel;
        break;
    case kUnitMillisecond:
        style = Style::millisecond;
        break;
    case kUnitPercent:
        style = Style::percent;
        break;
    case kUnitHertz:
        style = Style::hertz;
        break;
    case kUnitKilohertz:
        style = Style::kilohertz;
        break;
    case kUnitSecond:
        style = Style::second;
        break;
    case kUnitRatio:
        style = Style::ratio;
        break;
    case kUnitMetre:
        style = Style::metre;
        break;
    case kUnitTimes:
        style = Style::times;
        break;
    default:
        style = Style::plain;
        break;
    }
}

void CFieldFormat::write(char* text, size_t size, const char* prefix, float x, int decimals,
                         const char* unit) const
{
    const int extra = digitMode == kDigitModeCoarse ? 0 : 1;
    std::snprintf(text, size, "%s%.*f%s", prefix, decimals + extra, static_cast<double>(x), unit);
}

void CFieldFormat::format(float plainValue, char* text, size_t size) const
{
    if (size == 0)
        return;
    switch (style)
    {
    case Style::unformatted:
        std::snprintf(text, size, "%2.2f", static_cast<double>(plainValue));
        break;
    case Style::decibel:
        formatDecibel(plainValue, text, size);
        break;
    case Style::millisecond:
        formatMillisecond(plainValue, text, size);
        break;
    case Style::percent:
        formatPercent(plainValue, text, size);
        break;
    case Style::plain:
        formatPlain(plainValue, text, size);
        break;
    default:
        formatOwnUnit(plainValue, text, size);
        break;
    }
}

void CFieldFormat::formatDecibel(float x, char* text, size_t size) const
{
    const char* prefix = x > 0.0f ? "+" : "";
    const char* unit = unitText(" dB");
    const float t = zeroThreshold();
    if (x > -t && x < t)
        write(text, size, "", 0.0f, 1, unit);
    else if (x >= 100.0f || x <= -100.0f)
        write(text, size, prefix, x, 0, unit);
    else if (x >= 10.0f || x <= -10.0f)
        write(text, size, prefix, x, 1, unit);
    else if (fineResolution && x > -0.1f && x < 0.1f)
        write(text, size, prefix, x, 4, "");
    else
        write(text, size, prefix, x, 2, unit);
}

void CFieldFormat::formatMillisecond(float x, char* text, size_t size) const
{
    const char* unit = unitText(" ms");
    if (x == 0.0f)
        write(text, size, "", 0.0f, 1, unit);
    else if (x < 10.0f)
        write(text, size, "", x, 2, unit);
    else if (x < 100.0f)
        write(text, size, "", x, 1, unit);
    else
        write(text, size, "", x, 0, unit);
}

void CFieldFormat::formatPercent(float x, char* text, size_t size) const
{
    const char* unit = unitText(" %");
    // 0 and 100 print as whole numbers, like every value beyond +-100; a negative zero prints as 0.
    if (x == 0.0f)
        write(text, size, "", 0.0f, 0, unit);
    else if (x >= 100.0f || x <= -100.0f)
        write(text, size, "", x, 0, unit);
    else
        write(text, size, "", x, 1, unit);
}

void CFieldFormat::formatPlain(float x, char* text, size_t size) const
{
    // A sign only for ranges that run from below zero to above it, where it tells the two halves apart.
    const bool straddlesZero = minimum != 0.0f && maximum != 0.0f && (minimum < 0.0f) != (maximum < 0.0f);
    const char* prefix = straddlesZero && x > 0.0f ? "+" : "";
    const float t = zeroThreshold();
    if (x > -t && x < t)
        write(text, size, "", 0.0f, 1, "");
    else if (x >= 100.0f || x <= -100.0f)
        write(text, size, prefix, x, 0, "");
    else if (x >= 10.0f || x <= -10.0f)
        write(text, size, prefix, x, 1, "");
    else if (fineResolution && x > -1.0f && x < 1.0f)
        write(text, size, prefix, x, 3, "");
    else
        write(text, size, prefix, x, 2, "");
}

// Units that no field of the limiter shows: fewer decimals as the value grows, like the millisecond field.
void CFieldFormat::formatOwnUnit(float x, char* text, size_t size) const
{
    const int decimalsByMagnitude = x < 10.0f ? 2 : x < 100.0f ? 1 : 0;
    switch (style)
    {
    case Style::hertz:
        write(text, size, "", x, x < 100.0f ? 2 : x < 1000.0f ? 1 : 0, unitText(" Hz"));
        break;
    case Style::kilohertz:
        write(text, size, "", x, decimalsByMagnitude, unitText(" kHz"));
        break;
    case Style::second:
        write(text, size, "", x, decimalsByMagnitude, unitText(" s"));
        break;
    case Style::ratio:
        write(text, size, "", x, decimalsByMagnitude, unitText(":1"));
        break;
    case Style::metre:
        write(text, size, "", x, 1, unitText(" m"));
        break;
    default: // Style::times
        write(text, size, "", x, 2, unitText(" x"));
        break;
    }
}

float CFieldFormat::bounceValue(const char* text) const
{
    double x = text != nullptr ? readDecimal(text) : 0.0;
    if (upper == 0.0f && x > 0.0)
        x = -x;
    // Beyond the float range the value only needs to stay beyond the parameter's range.
    x = std::clamp(x, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
    return plainToNormalisedValue(static_cast<float>(x), minimum, maximum, curve, shrink);
}
