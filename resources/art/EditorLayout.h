// Where the editor places its controls on the 511 x 337 window, in window pixels. The
// backgrounds are drawn to fit these rectangles, so they must stay in step with the editor.
#pragma once

#include <array>

namespace art
{

// Left, top, right, bottom; right and bottom are exclusive.
struct Rect
{
    int left, top, right, bottom;
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr double centreX() const { return (left + right) / 2.0; }
};

namespace layout
{

constexpr int windowWidth = 511;
constexpr int windowHeight = 337;

// Input Gain, Attack, Release, Soft Knee, Enhance, Output Gain.
constexpr std::array<Rect, 6> faders = {{{60, 129, 89, 320},
                                         {117, 129, 146, 320},
                                         {167, 129, 196, 320},
                                         {217, 129, 246, 320},
                                         {327, 129, 356, 320},
                                         {377, 129, 406, 320}}};
constexpr std::array<Rect, 6> displays = {{{53, 104, 92, 114},
                                           {110, 102, 149, 114},
                                           {160, 102, 199, 114},
                                           {210, 102, 249, 114},
                                           {320, 102, 359, 114},
                                           {370, 104, 409, 114}}};

constexpr Rect autoGain{260, 241, 294, 264};
constexpr Rect safeMode{260, 292, 294, 315};
constexpr Rect meterMode{422, 101, 444, 123};
constexpr Rect autoComp{422, 149, 444, 171};
constexpr Rect peakHold{422, 197, 444, 219};
constexpr Rect ditherMode{413, 243, 454, 257};
constexpr Rect ditherType{413, 272, 454, 286};
constexpr Rect ditherDepth{413, 301, 454, 315};
constexpr Rect optionsMenu{5, 29, 216, 49};

constexpr Rect inputMeterLeft{12, 110, 23, 316};
constexpr Rect inputMeterRight{36, 110, 47, 316};
constexpr Rect inputMeterMono{20, 110, 31, 316};
constexpr Rect outputMeterLeft{464, 110, 475, 316};
constexpr Rect outputMeterRight{488, 110, 499, 316};
constexpr Rect outputMeterMono{474, 110, 485, 316};
constexpr Rect reductionMeter{273, 109, 284, 215};

// The preset bar's buttons fill rows 5 to 18 of the top strip; its name display is here.
constexpr Rect presetName{138, 5, 360, 19};

// Fader knob: the fader's top-left corner is the knob's top-left at value 1, and the knob
// travels 148 rows down to value 0.
constexpr int knobWidth = 28;
constexpr int knobHeight = 43;
constexpr int faderTravel = 148;

} // namespace layout
} // namespace art
