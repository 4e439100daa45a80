#pragma once

// The log-unit conversions of LogUnits.h over whole runs of samples, in vector lanes. They have no state, so
// the samples of a run are independent; evaluated in vector lanes they cost a fraction of one call per
// sample. Every lane performs the operations of the scalar functions in the same order, so the results are
// identical to them bit for bit. Audio-thread safe: no allocation, no tables built.
namespace LogUnitRuns
{
// out[i] = LogUnits::levelOf(v) + offset with v = in[i] x scale, floored at 1e-8 (v > 1e-8 ? v : 1e-8).
// in and out may be the same array; n from 0 to 32.
void levelsOf(const double* in, double* out, int n, double scale, double offset);

// out[i] = the smaller of LogUnits::gainOf(in[i]) and 1 (g < 1 ? g : 1). in and out may be the same array;
// n from 0 to 32.
void limitedGainsOf(const double* in, double* out, int n);
} // namespace LogUnitRuns
