#pragma once

// Estimate of the inter-sample peak of an output-scaled signal: the signal is interpolated at four points per
// sample period by the polyphase filter of ReconstructionFilterTable.h, and the estimate is the largest
// magnitude of the four phase outputs. The result is on a quarter scale (full-scale DC reads about 0.25).
//
// Threading: audio thread only; never allocates.
class CReconstructionEstimator
{
  public:
    static constexpr int kHistory = 55; // taps per phase

    void reset();

    // Clamps x to +-1, shifts it into the history and returns the estimate.
    double estimate(double x);
    // Both channels in one pass (same results as two calls to estimate).
    static void estimateStereo(CReconstructionEstimator& left, CReconstructionEstimator& right, double xL,
                               double xR, double& estimateL, double& estimateR);

    // estimateStereo on each frame of a run in turn (n from 0 to 32), in one call.
    static void estimateRunStereo(CReconstructionEstimator& left, CReconstructionEstimator& right,
                                  const double* xL, const double* xR, double* estimateL, double* estimateR,
                                  int n);

    // The four phase outputs for the current history; exposed for tests.
    void phaseOutputs(double y[4]) const;

  private:
    friend struct ReconstructionRuns;

    void push(double x);
    const double* window() const { return ring + position; }

    // Mirrored history: each value is written at position and position + kHistory, so the 55 most recent
    // values, newest first, are always contiguous at ring + position and nothing is ever shifted.
    alignas(32) double ring[2 * kHistory] = {};
    int position = 0;
};
