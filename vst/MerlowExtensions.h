// Private calls of Merlow plug-ins through effVendorSpecific, used by our own command-line host. Any other
// host never sends these codes; a plug-in that does not know them answers 0 as for every unknown vendor call.
#pragma once

#include "vst/VstAbi.h"

// index of every private call
constexpr VstInt32 kMerlowVendorIndex = fourCharCode('M', 'r', 'l', 'w');

// value = kMerlowReadMeter: read and clear one meter reading as the editor would.
// opt = meter index 0..8 (as float); ptr = float* receiving the reading. Returns 1 when the plug-in answered.
// Index 8 is the gain-reduction minimum in the engine's log unit: the linear gain is 2^(32 x reading).
constexpr VstIntPtr kMerlowReadMeter = fourCharCode('M', 'e', 't', 'r');

// value = kMerlowScreenshot: render the editor window (opened headless if it is not open) into a PNG file.
// ptr = const char* path of the PNG to write; opt = the size in percent (100 or 200) of a window opened for
// the picture, 0 for the editor's own. Returns 1 on success, 0 on failure.
constexpr VstIntPtr kMerlowScreenshot = fourCharCode('S', 'h', 'o', 't');
