// Level figures of one audio stream, fed block by block: sample peak, true peak (libebur128's oversampled
// peak), and the loudness figures of ITU-R BS.1770 / EBU R 128 as libebur128 measures them: integrated
// loudness, loudness range and the largest short-term loudness. One object is used on one thread.
#pragma once

#include <cstdint>
#include <ebur128.h>

namespace merlow::render
{

struct LevelFigures
{
    double samplePeakDb = 0.0;     // dBFS, -inf for silence
    double truePeakDb = 0.0;       // dBTP, NaN when unknown
    double loudnessLufs = 0.0;     // integrated, LUFS; -inf when too short or quiet, NaN when unknown
    double loudnessRangeLu = 0.0;  // LU, NaN when unknown
    double shortTermMaxLufs = 0.0; // LUFS, -inf when too quiet, NaN when unknown
};

class CLevelAnalysis
{
  public:
    enum Parts : unsigned
    {
        kLoudness = 1, // integrated, range and short-term maximum
        kTruePeak = 2,
        kEverything = kLoudness | kTruePeak,
    };

    // The sample peak is always measured; figures of parts left out are NaN.
    CLevelAnalysis(int channels, int sampleRate, unsigned parts = kEverything);
    ~CLevelAnalysis();
    CLevelAnalysis(const CLevelAnalysis&) = delete;
    CLevelAnalysis& operator=(const CLevelAnalysis&) = delete;

    // Allocates nothing; the figures do not depend on how the stream is cut into calls.
    void add(const float* interleaved, int64_t frames);

    LevelFigures figures() const;
    double samplePeakDb() const;
    double truePeakDb() const;
    double loudnessLufs() const;

  private:
    void addSpan(const float* interleaved, int64_t frames);

    ebur128_state* state = nullptr;
    int channels;
    unsigned parts;
    float peak = 0.0f;
    // The short-term loudness (3 s) is read every 100 ms of the stream, as a meter updates it: from the
    // energies of the last 30 pieces of 100 ms, since libebur128 would sum the whole 3 s for every reading.
    static constexpr int kPiecesPerShortTerm = 30;
    int64_t framesPerUpdate;
    int64_t framesToUpdate;
    double pieceEnergy[kPiecesPerShortTerm] = {};
    int nextPiece = 0;
    double shortTermMax;
};

} // namespace merlow::render
