#pragma once

#include "engine/CRelaxed.h"
#include "engine/CSampleProcessor.h"

// The whole signal path of the limiter, per sample in double precision.
//
// Threading: setSampleRate and reset belong to the start sequence and must not run while processing; every
// other setter may run on any thread while the audio thread processes, and takes effect from the next sample.
// Nothing here allocates after construction or calls the operating system.
class CLimiterEngine final : public CSampleProcessor
{
  public:
    // Delay through the whole chain (look-ahead 14 + enhance 40 + over 50) at rate factor 1, in samples.
    static constexpr int kLatencyAtRateFactor1 = 104;
    static constexpr int kRingLength = 416;

    // 4 above 100000 Hz, 2 above 50000 Hz, else 1.
    static int rateFactorFor(int truncatedSampleRate);

    CLimiterEngine();
    ~CLimiterEngine() override;

    void processMono(double in, double* out) override;
    void processStereo(double inL, double inR, double* outL, double* outR) override;
    void bypassStereo(double inL, double inR, double* outL, double* outR) override;
    void bypassMono(double in, double* out) override;

    using CSampleProcessor::processBlockMono;
    using CSampleProcessor::processBlockStereo;
    void processBlockMono(const float* in, float* out, int sampleCount, bool replacing, bool bypass) override;
    void processBlockStereo(const float* inL, const float* inR, float* outL, float* outR, int sampleCount,
                            bool replacing, bool bypass) override;

    void setSampleRate(double sampleRate);
    void reset();

    void setInputGain(double gain);                // linear
    void setAttack(double t);                      // attack ms x 19.26591972 x 0.001
    void setRelease(double t, double offsetDb);    // release ms x 19.26591972 x 0.001; Release2 offset in dB
    void setSoftKnee(double kneeDb);               // 0 to 10
    void setEnhance(double amount);                // 0 to 1.25
    void setOutputGain(double gain);               // linear
    void setAutoGain(bool on);
    void setSafeMode(bool on);
    void setMeterMode(bool on);
    void setAutoComp(bool on);
    void setDitherOff(bool off);
    void setWordLength(int code);                  // 8 = 16 bits, anything else 24 bits
    void setNoiseShaping(int type);                // 0 to 4; other values keep the coefficients
    void setDitherDepth(double depth);             // 0 to 1

    int getRateFactor() const { return rateFactor; }
    int getLatency() const { return kLatencyAtRateFactor1 * rateFactor; }

    // Meter fields by index 0 to 8 (input L/R, post-gain L/R, reconstruction L/R, output L/R, gain minimum).
    // The audio thread only raises the peaks (lowers the gain minimum); readers exchange them with 0.0.
    std::atomic<double>& meter(int index) { return meters[index]; }
    static constexpr int kMeterCount = 9;

  private:
    int rateFactor = 1;
    std::atomic<double> meters[kMeterCount] = {};
};
