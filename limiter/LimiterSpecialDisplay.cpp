#include "limiter/LimiterSpecialDisplay.h"

#include "limiter/LimiterParameters.h"

#include <cmath>
#include <cstdio>

namespace
{
// Truncates towards zero. The plain values come clamped from the mapping; the limits only keep a stray value
// from overflowing the conversion.
int truncated(float plain)
{
    return static_cast<int>(std::fmax(-1000.0f, std::fmin(std::trunc(plain), 1000.0f)));
}
} // namespace

bool limiterSpecialDisplay(int index, float normalised, float ditherTypePlain, float ditherTypeNormalised,
                           float ditherDepthPlain, char* text, size_t size)
{
    switch (index)
    {
    case kDitherMode:
        // The thresholds of the engine mapping, so that the text names the word length in use.
        std::snprintf(text, size, "%s", normalised < 0.33f ? "24" : normalised > 0.66f ? "16" : "None");
        return true;
    case kDitherType:
    {
        const int type = truncated(ditherTypePlain);
        if (type == 0)
            std::snprintf(text, size, "TPDF");
        else
            std::snprintf(text, size, "Type %d", type);
        return true;
    }
    case kDitherDepth:
        if (ditherTypeNormalised < 0.1f)
            std::snprintf(text, size, "---");
        else // a depth of 0 prints as two blanks: precision 0 gives no digits for a zero
            std::snprintf(text, size, "%2.0d", truncated(ditherDepthPlain) * 10);
        return true;
    default:
        return false;
    }
}
