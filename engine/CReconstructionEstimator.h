#pragma once

// Estimate of the inter-sample peak of an output-scaled signal: the signal is interpolated at four points per
// sample period by the polyphase filter of ReconstructionFilterTable.h, and the estimate is the largest
// magnitude of the four phase outputs. The result is on a quarter scale (full-scale DC reads about 0.25).
//
// A frame's estimate does not depend on how the frames are grouped into calls: one call per frame and one
// call per run give the same bits.
//
// Threading: audio thread only; never allocates.
class CReconstructionEstimator
{
  public:
    static constexpr int kHistory = 55; // taps per phase

    void reset();

    // Clamps x to +-1, shifts it into the history and returns the estimate.
    double estimate(double x);
    // estimate on each sample of a run in turn, in one call (any n >= 0; x and estimate may be the same
    // array).
    void estimateRun(const double* x, double* estimate, int n);

    // Both channels (same results as calls to estimate on each).
    static void estimateStereo(CReconstructionEstimator& left, CReconstructionEstimator& right, double xL,
                               double xR, double& estimateL, double& estimateR);
    static void estimateRunStereo(CReconstructionEstimator& left, CReconstructionEstimator& right,
                                  const double* xL, const double* xR, double* estimateL, double* estimateR,
                                  int n);

    // The four phase outputs for the current history; exposed for tests.
    void phaseOutputs(double y[4]) const;

  private:
    // A run is taken in pieces of at most kPiece samples; kRoom samples fit after the history before it moves
    // back to the start of the line.
    static constexpr int kPiece = 32;
    static constexpr int kRoom = 4 * kPiece;

    // Appends the clamped samples and returns where the first of them is stored.
    const double* append(const double* x, int n);

    // The clamped samples in time order, oldest first: the kHistory most recent always end at line[end - 1].
    alignas(32) double line[kHistory + kRoom] = {};
    int end = kHistory;
};
