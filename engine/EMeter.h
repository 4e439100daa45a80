#pragma once

// The engine's meters, by index: what the processor's getMeter reads and clears, and what the plug-in's meter
// accessor and the editor's meter tables name. Each field holds the extreme since it was last read.
enum EMeter
{
    kMeterInputL, // input peak, before the input gain (full scale 1.0)
    kMeterInputR,
    kMeterPostGainL, // after the input gain (internal scale: the ceiling at CLimiterEngine::kHeadroom)
    kMeterPostGainR,
    kMeterReconstructionL, // reconstruction estimate (quarter scale: full scale reads 0.25)
    kMeterReconstructionR,
    kMeterOutputL, // final output (full scale 1.0)
    kMeterOutputR,
    kMeterGainMinimum, // deepest gain reduction, in log units (0 or negative; the gain is 2^(32 x value))
    kMeterCount
};
