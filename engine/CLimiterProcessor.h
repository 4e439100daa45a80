#pragma once

#include "engine/CLimiterEngine.h"

// Holder of one engine as the plug-in sees it: reset and meter read-out.
//
// Threading: getMeter may run on the user-interface thread while the audio thread processes; it reads and
// clears one meter field with a single atomic exchange. setSampleRate and reset belong to the start sequence.
class CLimiterProcessor
{
  public:
    CLimiterProcessor() = default;
    CLimiterProcessor(const CLimiterProcessor&) = delete;
    CLimiterProcessor& operator=(const CLimiterProcessor&) = delete;
    virtual ~CLimiterProcessor();

    virtual void reset();
    // Returns the meter of an EMeter index and sets it to 0.0; 0.0 for other indices (and in this base
    // class).
    virtual double getMeter(int index);

    // A rate that is not usable (0, negative, NaN, infinite) is ignored.
    void setSampleRate(float rate);
    float getSampleRate() const { return sampleRate; }
    CLimiterEngine& getEngine() { return engine; }

  protected:
    static double takeMeter(std::atomic<double>& field)
    {
        return field.exchange(0.0, std::memory_order_relaxed);
    }

    CLimiterEngine engine;
    float sampleRate = 44100.0f;
};

class CStereoLimiterProcessor : public CLimiterProcessor
{
  public:
    void reset() override;
    double getMeter(int index) override;
};

// Mono: the right input and post-gain indices both read the right input peak, the right reconstruction and
// output indices their own fields; processing leaves all of these at 0.
class CMonoLimiterProcessor : public CLimiterProcessor
{
  public:
    void reset() override;
    double getMeter(int index) override;
};
