// Finding the normalised value of a parameter from a value written in the plug-in's own display units.
// The only thing known about a parameter is the text it displays for a normalised value, so the search
// probes that text: a number is found by bisection over the float values 0..1 (displays are monotonic),
// a word (In, Out, None, TPDF, ...) by matching the texts on a fine grid. Of all the normalised values that
// display the wanted text, the middle one is taken (a value at the end of the range when the text reaches
// it), so "+6" lands on +6.000 and not on the +5.995 that also displays as +6.00.
#pragma once

#include <string>

namespace merlow::render
{

class IDisplayProbe
{
  public:
    virtual ~IDisplayProbe() = default;
    // Sets the parameter to the normalised value and returns the text the plug-in then displays.
    virtual std::string displayAt(float normalised) = 0;
};

// wanted: a number, optionally followed by the unit label ("+6", "-3.5 dB"), or one of the texts the
// parameter displays (case-insensitive). Throws CRenderError (kExitUsage) when no value displays it, with
// the reachable range or the possible texts in the message. The probe is left at an arbitrary value.
float findDisplayedValue(IDisplayProbe& probe, const std::string& wanted, const std::string& label,
                         const std::string& parameterName);

// Reads the number at the start of text (blanks skipped); false when it starts with none. With
// whole set, anything but blanks after the number also fails.
bool parseNumber(const std::string& text, double& number, bool whole);

std::string trimmed(const std::string& text);
std::string lowerTrimmed(const std::string& text);

} // namespace merlow::render
