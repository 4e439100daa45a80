// The limiter's parameter table: one descriptor row per parameter, in index order. The index is also the tag
// of the editor control that sets the parameter.
#pragma once

#include "params/CParameterDescriptor.h"

enum LimiterParameterIndex : int
{
    kInputGain = 0,
    kAttack,
    kRelease,
    kSoftKnee,
    kEnhance,
    kOutputGain,
    kAutoGain,
    kSafeMode,
    kMeterMode,
    kAutoComp,
    kPeakHold,
    kDitherMode,
    kDitherType,
    kDitherDepth,
    kRelease2, // the second mapping of Release, never applied on its own
    kAboutBox, // the editor's options control
};

constexpr int kLimiterParameterCount = 16;
// Parameters from this index on are kept in programs but hidden from the host.
constexpr int kLimiterHostParameterCount = 14;

extern const CParameterDescriptor kLimiterParameterTable[kLimiterParameterCount];
