#include "limiter/LimiterParameters.h"

// The attack and release ends, in ms, are the float nearest to 1 / 19.26591972 and 20 and 20000 times it: the
// engine's envelopes, which take the time in ms x 19.26591972 x 0.001, run from 0.001 to 0.02 and to 20.
const CParameterDescriptor kLimiterParameterTable[kLimiterParameterCount] = {
    {"Input Gain", "Inpt", kUnitDecibel, 0.5f, -18.0f, 18.0f, kCurveLinear, false},
    {"Attack", "Attk", kUnitMillisecond, 0.0f, 0.0519051254f, 1.03810251f, kCurveLogarithmic, false},
    {"Release", "Rlse", kUnitMillisecond, 0.0f, 0.0519051254f, 1038.10254f, kCurveLogarithmic, false},
    {"Soft Knee", "Soft", kUnitNone, 0.0f, 0.0f, 10.0f, kCurveLinear, false},
    {"Enhance", "Enhc", kUnitPercent, 0.0f, 0.0f, 125.0f, kCurveLinear, false},
    {"Output Gain", "Outp", kUnitDecibel, 1.0f, -18.0f, 0.0f, kCurveEaseOut, false},
    {"Auto Gain", "Auto", kUnitInOut, 1.0f, 0.0f, 1.0f, kCurveSwitch, true},
    {"Safe Mode", "Safe", kUnitInOut, 1.0f, 0.0f, 1.0f, kCurveSwitch, true},
    {"Meter Mode", "Metr", kUnitInOut, 0.0f, 0.0f, 1.0f, kCurveSwitch, true},
    {"Auto Comp", "ACmp", kUnitInOut, 0.0f, 0.0f, 1.0f, kCurveSwitch, true},
    {"Peak Hold", "Peak", kUnitInOut, 0.0f, 0.0f, 1.0f, kCurveSwitch, true},
    {"Dither Mode", "Dith", kUnitInOut, 0.5f, 0.0f, 2.0f, kCurveLinear, false},
    {"Dither Type", "DiTy", kUnitNone, 0.0f, 0.0f, 4.0f, kCurveLinear, false},
    {"Dither Depth", "DiDp", kUnitNone, 1.0f, 0.0f, 10.0f, kCurveLinear, false},
    // Reversed range: Release at normalised 0 gives 2.0, at 1 gives 0.3. Shares the short name of Release.
    {"Release2", "Rlse", kUnitSecond, 0.0f, 2.0f, 0.3f, kCurveLogarithmic, false},
    {"About Box", "AbtB", kUnitNone, 0.0f, 0.0f, 1.0f, kCurveSwitch, true},
};
