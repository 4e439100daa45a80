#pragma once

// Base class of per-sample processors: owns the block loops that turn host buffers into per-sample calls, the
// parameter-smoothing coefficient and the alternating denormal guard.
//
// Threading: the block loops and the per-sample operations run on the audio thread and never allocate.
class CSampleProcessor
{
  public:
    CSampleProcessor() = default;
    virtual ~CSampleProcessor();

    // Per-sample processing; results also land in the output slots when called from a block loop.
    virtual void processMono(double in, double* out) = 0;
    virtual void processStereo(double inL, double inR, double* outL, double* outR) = 0;
    // Bypass paths; the default copies input to output.
    virtual void bypassStereo(double inL, double inR, double* outL, double* outR);
    virtual void bypassMono(double in, double* out);

    // Block loops: a sample count of zero or less does nothing. With replacing set the results overwrite the
    // output, otherwise they are added to it. In place (out == in) is allowed.
    virtual void processBlockMono(const double* in, double* out, int sampleCount, bool replacing,
                                  bool bypass);
    virtual void processBlockMono(const float* in, float* out, int sampleCount, bool replacing, bool bypass);
    virtual void processBlockStereo(const double* inL, const double* inR, double* outL, double* outR,
                                    int sampleCount, bool replacing, bool bypass);
    virtual void processBlockStereo(const float* inL, const float* inR, float* outL, float* outR,
                                    int sampleCount, bool replacing, bool bypass);

    // Hooks run after each processed (not bypassed) sample; empty here.
    virtual void afterMonoSample() {}
    virtual void afterStereoSample() {}

    // Stores the rate and derives the smoothing coefficient. Not to be called while processing runs.
    void setSampleRate(double sampleRate);

    float getSampleRate() const { return sampleRate; }
    double getSmoothingCoefficient() const { return smoothingCoefficient; }
    double getDenormalGuard() const { return denormalGuard; }

    // 1 for 0 to 51000 Hz, 2 up to 102000, 4 up to 204000, and 1 for anything else.
    static int smoothingRatioFor(int truncatedSampleRate);
    // The sample rate truncated toward zero, saturated to the int range (0 for NaN).
    static int truncateRate(double sampleRate);

  protected:
    // The loops proper, shared by the base overloads and by final subclasses that want their per-sample
    // operations called without virtual dispatch (TProcessor being the final class lets the compiler inline).
    template <class TProcessor, class TSample>
    static void runMonoBlock(TProcessor& processor, const TSample* in, TSample* out, int sampleCount,
                             bool replacing, bool bypass);
    template <class TProcessor, class TSample>
    static void runStereoBlock(TProcessor& processor, const TSample* inL, const TSample* inR, TSample* outL,
                               TSample* outR, int sampleCount, bool replacing, bool bypass);

    float sampleRate = 48000.0f;
    double smoothingCoefficient = 1.0 / 256.0;
    double smoothingLength = 256.0;
    // +-7e-15, negated after every processed sample of a block loop; replaces exact zeros at the input and
    // is added inside the gain smoothing so recursive state never turns denormal.
    double denormalGuard = 7e-15;
    double outputLeft = 0.0;
    double outputRight = 0.0;
};

template <class TProcessor, class TSample>
void CSampleProcessor::runMonoBlock(TProcessor& processor, const TSample* in, TSample* out, int sampleCount,
                                    bool replacing, bool bypass)
{
    for (int i = 0; i < sampleCount; ++i)
    {
        if (bypass)
        {
            processor.bypassMono(in[i], &processor.outputLeft);
        }
        else
        {
            processor.processMono(in[i], &processor.outputLeft);
            processor.denormalGuard = -processor.denormalGuard;
            processor.afterMonoSample();
        }
        if (replacing)
            out[i] = static_cast<TSample>(processor.outputLeft);
        else
            out[i] += static_cast<TSample>(processor.outputLeft);
    }
}

template <class TProcessor, class TSample>
void CSampleProcessor::runStereoBlock(TProcessor& processor, const TSample* inL, const TSample* inR,
                                      TSample* outL, TSample* outR, int sampleCount, bool replacing,
                                      bool bypass)
{
    for (int i = 0; i < sampleCount; ++i)
    {
        if (bypass)
        {
            processor.bypassStereo(inL[i], inR[i], &processor.outputLeft, &processor.outputRight);
        }
        else
        {
            processor.processStereo(inL[i], inR[i], &processor.outputLeft, &processor.outputRight);
            processor.denormalGuard = -processor.denormalGuard;
            processor.afterStereoSample();
        }
        if (replacing)
        {
            outL[i] = static_cast<TSample>(processor.outputLeft);
            outR[i] = static_cast<TSample>(processor.outputRight);
        }
        else
        {
            outL[i] += static_cast<TSample>(processor.outputLeft);
            outR[i] += static_cast<TSample>(processor.outputRight);
        }
    }
}
