// Mapping between the normalised parameter values the host sees (0 to 1) and the plain values in each
// parameter's own unit, for every curve of MappingCurve. Pure functions: any thread, no allocation.
//
// A range whose minimum is larger than its maximum is reversed: normalised 0 gives the minimum either way.
#pragma once

// Plain value of the normalised value v. Results are clamped into the range, except for the switch curve,
// which gives 1 when v is above switchThreshold and 0 otherwise. With widen set, the logarithmic curve first
// passes v through widenRangeValue, so that the outermost 0.495 % at each end give the end values exactly.
float normalisedToPlainValue(float v, float minimum, float maximum, int curve, bool widen,
                             float switchThreshold);

// Stretches v by 1 % about 0.5 and clamps it to 0 to 1.
float widenRangeValue(float v);

// Normalised value of the plain value x, always within 0 to 1 (also for x outside the range). With shrink
// set, the logarithmic curve undoes the widening of normalisedToPlainValue, so that a plain value typed by
// the user maps back to itself.
float plainToNormalisedValue(float x, float minimum, float maximum, int curve, bool shrink);
