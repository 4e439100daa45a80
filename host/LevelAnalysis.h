// Level figures of one audio stream, fed block by block: sample peak, true peak (libebur128's oversampled
// peak) and integrated loudness (ITU-R BS.1770 as libebur128 measures it).
#pragma once

#include <cstdint>
#include <ebur128.h>

namespace merlow::render
{

class CLevelAnalysis
{
  public:
    CLevelAnalysis(int channels, int sampleRate);
    ~CLevelAnalysis();
    CLevelAnalysis(const CLevelAnalysis&) = delete;
    CLevelAnalysis& operator=(const CLevelAnalysis&) = delete;

    void add(const float* interleaved, int64_t frames);

    // dBFS; minus infinity for silence.
    double samplePeakDb() const;
    // dBTP; NaN when libebur128 cannot measure at this rate.
    double truePeakDb() const;
    // LUFS; minus infinity when the stream is too short or too quiet, NaN when it cannot be measured.
    double loudnessLufs() const;

  private:
    ebur128_state* state = nullptr;
    int channels;
    float peak = 0.0f;
};

} // namespace merlow::render
