// Host texts of the three dither parameters, which name settings rather than show numbers. Pure function:
// any thread, no allocation.
#pragma once

#include <cstddef>

// Writes the text of parameter index (Dither Mode, Dither Type or Dither Depth) and returns true; returns
// false and leaves text untouched for any other index. normalised is the parameter's own normalised value;
// Dither Type and Depth are shown from their last applied plain values, and Depth only while the type's
// normalised value is at least 0.1. Never writes more than size bytes.
bool limiterSpecialDisplay(int index, float normalised, float ditherTypePlain, float ditherTypeNormalised,
                           float ditherDepthPlain, char* text, size_t size);
