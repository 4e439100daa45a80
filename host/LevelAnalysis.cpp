/*
 * Measures the peaks and loudness of a stream while it is fed in blocks. add takes the sample peak
 * itself, then passes the audio to libebur128 in spans that end at the latest on the next 100 ms
 * mark, where addSpan updates the largest short-term loudness. The getters read what has
 * accumulated so far. When there is no library state, the sample peak is still measured and the
 * other figures are NaN.
 */
#include "host/LevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace merlow::render
{

namespace
{

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
constexpr double kSilence = -std::numeric_limits<double>::infinity();
constexpr unsigned long kUpdateMs = 100;

double toDb(double linear)
{
    return linear > 0.0 ? 20.0 * std::log10(linear) : kSilence;
}

int modeFor(unsigned parts)
{
    int mode = 0;
    if (parts & CLevelAnalysis::kLoudness)
        mode |= EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S;
    if (parts & CLevelAnalysis::kTruePeak)
        mode |= EBUR128_MODE_TRUE_PEAK;
    return mode;
}

} // namespace

// framesToUpdate is initialised from framesPerUpdate, so the latter must stay declared first. At
// 44,100 Hz an update is 4,410 frames; the minimum of 1 keeps the loop in add advancing at rates
// under 10 Hz.
CLevelAnalysis::CLevelAnalysis(int aChannels, int sampleRate, unsigned aParts)
    : channels(aChannels), parts(aParts),
      framesPerUpdate(std::max<int64_t>(1, sampleRate * kUpdateMs / 1000)), framesToUpdate(framesPerUpdate),
      shortTermMax(kSilence)
{
    if (aParts != 0)
        state = ebur128_init(static_cast<unsigned>(aChannels), static_cast<unsigned long>(sampleRate),
                             modeFor(aParts));
}

CLevelAnalysis::~CLevelAnalysis()
{
    if (state != nullptr)
        ebur128_destroy(&state);
}

void CLevelAnalysis::add(const float* interleaved, int64_t frames)
{
    const int64_t count = frames * channels;
    for (int64_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(interleaved[i]));
    if (state == nullptr)
        return;
    // Cut at the 100 ms marks, whatever the caller's blocks are, so the short-term readings are the same.
    while (frames > 0 && state != nullptr)
    {
        // With 4,410 frames per update and blocks of 512, the ninth block is split into 314 and
        // 198 frames.
        const int64_t span = std::min(frames, framesToUpdate);
        addSpan(interleaved, span);
        interleaved += span * channels;
        frames -= span;
    }
}

void CLevelAnalysis::addSpan(const float* interleaved, int64_t frames)
{
    // After a failure the state stays null: the loop in add ends, and loudness and true peak read
    // as unknown from then on.
    if (ebur128_add_frames_float(state, interleaved, static_cast<size_t>(frames)) != EBUR128_SUCCESS)
    {
        ebur128_destroy(&state);
        state = nullptr;
        return;
    }
    framesToUpdate -= frames;
    if (framesToUpdate > 0)
        return;
    framesToUpdate = framesPerUpdate;
    double piece = 0.0;
    if (!(parts & kLoudness) || ebur128_loudness_window(state, kUpdateMs, &piece) != EBUR128_SUCCESS)
        return;
    // Loudness is -0.691 + 10 log10(energy); the pieces before the stream began are silence.
    pieceEnergy[nextPiece] = std::isfinite(piece) ? std::pow(10.0, (piece + 0.691) / 10.0) : 0.0;
    // The array is a ring, so the next piece overwrites the oldest.
    nextPiece = (nextPiece + 1) % kPiecesPerShortTerm;
    double energy = 0.0;
    for (const double e : pieceEnergy)
        energy += e;
    // Divided by all 30 pieces even before 3 s have passed: after 1 s of steady -20 LUFS the
    // reading is about -24.8.
    energy /= kPiecesPerShortTerm;
    if (energy > 0.0)
        shortTermMax = std::max(shortTermMax, -0.691 + 10.0 * std::log10(energy));
}

double CLevelAnalysis::samplePeakDb() const
{
    return toDb(peak);
}

double CLevelAnalysis::truePeakDb() const
{
    if (state == nullptr || !(parts & kTruePeak))
        return kUnknown;
    double highest = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double value = 0.0;
        // One unreadable channel makes the whole figure unknown, since the highest of the others
        // could be too low.
        if (ebur128_true_peak(state, static_cast<unsigned>(ch), &value) != EBUR128_SUCCESS)
            return kUnknown;
        highest = std::max(highest, value);
    }
    return toDb(highest);
}

double CLevelAnalysis::loudnessLufs() const
{
    double loudness = 0.0;
    if (state == nullptr || !(parts & kLoudness) ||
        ebur128_loudness_global(state, &loudness) != EBUR128_SUCCESS)
        return kUnknown;
    return loudness;
}

LevelFigures CLevelAnalysis::figures() const
{
    LevelFigures figures;
    figures.samplePeakDb = samplePeakDb();
    figures.truePeakDb = truePeakDb();
    figures.loudnessLufs = loudnessLufs();
    figures.loudnessRangeLu = kUnknown;
    figures.shortTermMaxLufs = kUnknown;
    if (state != nullptr && (parts & kLoudness))
    {
        double range = 0.0;
        if (ebur128_loudness_range(state, &range) == EBUR128_SUCCESS)
            figures.loudnessRangeLu = range;
        // Set even when the range could not be read; it is still -inf if no full 100 ms came in.
        figures.shortTermMaxLufs = shortTermMax;
    }
    return figures;
}

} // namespace merlow::render
