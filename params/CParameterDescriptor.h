// One constant row of a plug-in's parameter table: what the host is told about a parameter and how its
// normalised value (0 to 1) maps to the plain value in its own unit. Tables of these are compile-time
// constants shared by every instance and every thread.
#pragma once

#include <cstdint>

struct CParameterDescriptor
{
    const char* name;      // shown by the host and copied whole, not cut to the host's 8 characters
    const char* shortName; // 4 characters
    int32_t unit;          // a ParameterUnit: selects the host label and both text formats
    float defaultValue;    // normalised
    float minimum;         // plain value at normalised 0; may be larger than maximum (a reversed range)
    float maximum;         // plain value at normalised 1
    int16_t curve;         // a MappingCurve
    bool isSwitch;         // reported to the host as an on/off switch
};

// Mapping curves between normalised and plain values. A code not listed here maps like kCurveSwitch.
enum MappingCurve : int16_t
{
    kCurveCentreSquare = 0, // square law away from the middle of the range
    kCurveLogarithmic = 1,  // equal ratios for equal steps; both ends must be positive
    kCurveLinear = 2,
    kCurveSwitch = 3, // 1 above the switch threshold, else 0
    kCurveEaseOut = 4,
    kCurveReciprocal = 5, // 1 / (1 - v), limited to the range
};

// Unit codes: each selects a host label, a host value text and an editor field format.
enum ParameterUnit : int32_t
{
    kUnitNone = 0,
    kUnitOnOff = 1,
    kUnitInOut = 2,
    kUnitDecibel = 3,
    kUnitNoText = 4,
    kUnitHertz = 5,
    kUnitKilohertz = 6,
    kUnitMillisecond = 7,
    kUnitSecond = 8,
    kUnitRatio = 9,
    kUnitPercent = 10,
    // 11 to 13 have neither label nor host text.
    kUnitMetre = 14,
    kUnitTimes = 15,
    kUnitCount = 16,
};
