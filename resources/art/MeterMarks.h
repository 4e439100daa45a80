// The meters' reading-to-segment mappings, restated here so the scales printed beside the
// strips sit exactly where the meters light. Segments count from 1 at the bottom; segment k
// of a strip h rows high lights rows h - 5k .. h - 5k + 3, with a dark separator row below.
#pragma once

namespace art
{

constexpr int segmentPitch = 5;
constexpr int levelStripHeight = 206;     // input and output strips, 41 pitches
constexpr int reductionStripHeight = 106; // gain-reduction strip, 21 pitches
constexpr int overLightTop = 62;          // over light rows 62 .. 68 of the output strips
constexpr int overLightRows = 7;

constexpr int segmentTop(int stripHeight, int k)
{
    return stripHeight - segmentPitch * k;
}
// Over segment j (1 .. 12) of an output strip: rows 61 - 5j .. 64 - 5j.
constexpr int overSegmentTop(int j)
{
    return 61 - segmentPitch * j;
}

// Input meter: level in dB relative to -18 dBFS (the meter's 0), so +18 is full scale.
int inputSegmentsLit(double level);

// Output meter: level in dBFS; returns the normal segments lit (0 .. 27) and sets the over
// segments lit (0 .. 12).
int outputSegmentsLit(double level, int& overSegments);

// Gain-reduction meter: reduction in dB (positive).
int reductionSegmentsLit(double reduction);

} // namespace art
