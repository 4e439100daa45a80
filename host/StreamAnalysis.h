// The level figures of one stream measured on worker threads beside the render: one thread measures the
// loudness of all channels together, one more per channel its true peak (the costly part, libebur128
// oversamples four times), each with a libebur128 state of its own fed the same frames in the same order,
// so the figures are those of CLevelAnalysis over the whole stream. The render thread only copies its
// frames into chunks and hands them over.
#pragma once

#include "host/LevelAnalysis.h"

#include <memory>
#include <vector>

namespace merlow::render
{

class CAnalysisWorker;

class CStreamAnalysis
{
  public:
    // Starts the worker threads.
    CStreamAnalysis(int channels, int sampleRate);
    // Stops the workers, whether or not finish() was called.
    ~CStreamAnalysis();
    CStreamAnalysis(const CStreamAnalysis&) = delete;
    CStreamAnalysis& operator=(const CStreamAnalysis&) = delete;

    // Called on one thread only (the render's). Copies the frames; blocks while the workers are a few
    // chunks behind, so memory stays bounded.
    void add(const float* interleaved, int64_t frames);
    // Hands over the last frames, waits for the workers and returns the figures. Call once.
    LevelFigures finish();

  private:
    void handOver();

    int channels;
    std::vector<float> chunk; // interleaved frames not handed over yet
    std::unique_ptr<CLevelAnalysis> loudness;
    std::vector<std::unique_ptr<CLevelAnalysis>> truePeaks; // one per channel
    // Declared after the analyses they feed, so they are stopped before those go.
    std::vector<std::unique_ptr<CAnalysisWorker>> workers;
};

} // namespace merlow::render
