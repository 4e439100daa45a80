// The host's side of parameter texts: the unit label of each unit code and the compact value text that goes
// with it (the label is not part of the text). Pure functions: any thread, no allocation.
#pragma once

#include <cstddef>

// Label of a unit code; an empty text for units without a label and for unknown codes.
const char* unitLabel(int unit);

// Writes the host value text of a parameter of the given unit, from its plain value (numbers) or its
// normalised value (In/Out and On/Off). Units without a text, and unknown units, give an empty text. Never
// writes more than size bytes; the text is always terminated when size is not 0.
void formatHostValue(int unit, float plain, float normalised, char* text, size_t size);
