// Text of an editor value field: formats a parameter's plain value with its unit for display, and turns a
// typed text back into the parameter's normalised value. Knows nothing of the GUI kit; the editor's value
// display holds one and calls it on the user-interface thread. Never allocates.
#pragma once

#include "params/CParameterDescriptor.h"

#include <cstddef>

class CFieldFormat
{
  public:
    // Digit modes: the coarse set is the one the editor uses; the fine set shows one more decimal everywhere.
    static constexpr int kDigitModeCoarse = 3;
    static constexpr int kDigitModeFine = 4;

    // Stores the plain range and picks the format for the unit. Until it is called, values print as "%2.2f"
    // and typed texts map linearly onto 0 to 1.
    void setRange(float minimum, float maximum, int unit, int curve);

    // Fine resolution lowers the threshold below which a value prints as zero, and shows small values with
    // extra decimals (without the unit text, for want of room).
    void setFineResolution(bool on) { fineResolution = on; }
    void setDigitMode(int mode) { digitMode = mode; }
    void setShowUnit(bool on) { showUnit = on; }
    // Shrink maps typed values of logarithmic parameters back through the widening of the host mapping.
    void setShrink(bool on) { shrink = on; }

    bool getFineResolution() const { return fineResolution; }
    int getDigitMode() const { return digitMode; }
    bool getShowUnit() const { return showUnit; }
    bool getShrink() const { return shrink; }

    // Writes the field text of a plain value; never more than size bytes, terminated when size is not 0.
    void format(float plainValue, char* text, size_t size) const;

    // Normalised value (0 to 1) of a typed text. The text is read as a decimal number up to the first
    // character that cannot continue it; a text without a number reads as 0. A positive number is negated
    // when the range ends at 0 above, so that typing 6 into a field of -18 to 0 dB means -6 dB.
    float bounceValue(const char* text) const;

  private:
    enum class Style
    {
        unformatted, // before setRange
        decibel,
        millisecond,
        percent,
        plain,
        hertz,
        kilohertz,
        second,
        ratio,
        metre,
        times,
    };

    void formatDecibel(float x, char* text, size_t size) const;
    void formatMillisecond(float x, char* text, size_t size) const;
    void formatPercent(float x, char* text, size_t size) const;
    void formatPlain(float x, char* text, size_t size) const;
    void formatOwnUnit(float x, char* text, size_t size) const;
    void write(char* text, size_t size, const char* prefix, float x, int decimals, const char* unit) const;
    const char* unitText(const char* text) const { return showUnit ? text : ""; }
    float zeroThreshold() const { return fineResolution ? 0.0001f : 0.01f; }

    float minimum = 0.0f;
    float maximum = 1.0f;
    float upper = 1.0f; // the larger of minimum and maximum
    int curve = kCurveLinear;
    Style style = Style::unformatted;
    int digitMode = kDigitModeCoarse;
    bool showUnit = true;
    bool fineResolution = false;
    bool shrink = true;
};
