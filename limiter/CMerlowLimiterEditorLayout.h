// Where every control of the limiter's window sits (left, top, right, bottom in window pixels).
#pragma once

#include "gui/GuiTypes.h"

namespace limiterLayout
{

// Faders and value displays of parameters 0 to 5.
inline const CRect kFaders[6] = {{60, 129, 89, 320},   {117, 129, 146, 320}, {167, 129, 196, 320},
                                 {217, 129, 246, 320}, {327, 129, 356, 320}, {377, 129, 406, 320}};
inline const CRect kDisplays[6] = {{53, 104, 92, 114},   {110, 102, 149, 114}, {160, 102, 199, 114},
                                   {210, 102, 249, 114}, {320, 102, 359, 114}, {370, 104, 409, 114}};
// On/off buttons of parameters 6 to 10.
inline const CRect kButtons[5] = {
    {260, 241, 294, 264}, {260, 292, 294, 315}, {422, 101, 444, 123}, {422, 149, 444, 171}, {422, 197, 444, 219}};
// Selectors of parameters 11 to 13.
inline const CRect kSelectors[3] = {{413, 243, 454, 257}, {413, 272, 454, 286}, {413, 301, 454, 315}};

// Meters and lights: left (or mono) and right channel.
inline const CRect kInputMeterStereo[2] = {{12, 110, 23, 316}, {36, 110, 47, 316}};
inline const CRect kInputMeterMono{20, 110, 31, 316};
inline const CRect kClipLightStereo[2] = {{12, 102, 23, 109}, {36, 102, 47, 109}};
inline const CRect kClipLightMono{20, 102, 31, 109};
inline const CRect kOutputMeterStereo[2] = {{464, 110, 475, 316}, {488, 110, 499, 316}};
inline const CRect kOutputMeterMono{474, 110, 485, 316};
inline const CRect kReductionMeter{273, 109, 284, 215};

inline const CRect kOptionsMenu{5, 29, 216, 49};

} // namespace limiterLayout
