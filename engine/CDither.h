#pragma once

#include "engine/CRelaxed.h"

#include <cmath>
#include <cstdint>

// TPDF dither with error-feedback noise shaping onto a 24-bit or 16-bit grid. The output stays a double that
// lies exactly on the grid.
//
// A non-finite sample would make the error feedback non-finite for good; such an error is dropped at the end
// of the frame or run it arose in.
//
// Threading: the process operations run on the audio thread and never allocate; the setters may run on any
// thread (setNoiseShaping rewrites five coefficients one after the other, so a sample processed meanwhile
// may use a mixture). reset belongs to the start sequence.
class CDither
{
  public:
    static constexpr double kFullScaleStep = 4.656612875245797e-10; // 2^-31
    static constexpr std::uint32_t kMask24 = 0xFFFFFF00u;
    static constexpr std::uint32_t kMask16 = 0xFFFF0000u;
    static constexpr double kAmplitude24 = 1.1920930376163766e-07; // 1 / 8388607
    static constexpr double kAmplitude16 = 3.051758176297924e-05;  // 256 / 8388607

    // Error history of one channel: E[0] is the last error (scaled by 1024), E[1] to E[4] the ones before.
    struct Channel
    {
        double error[5] = {};
    };

    CDither();

    // Clears the error histories; the random streams continue.
    void reset();

    void setWordLength(int code);
    void setNoiseShaping(int type);
    void setDitherDepth(double depth);

    // The setter-written fields of one sample (or one short run of samples), read whole.
    struct Settings
    {
        double g[5];
        std::uint32_t mask;
        double amplitude;
    };
    Settings loadSettings() const;

    // One dithered frame: both random streams advance.
    void processStereo(double& left, double& right, const Settings& settings);
    void processStereo(double& sampleL, double& sampleR) { processStereo(sampleL, sampleR, loadSettings()); }
    // processStereo (or processMono) on each sample of a run, in place. The state is worked on in locals for
    // the run: stores to the samples could otherwise alias it and force it through memory on every sample,
    // which lengthens the error-feedback recursion.
    void processStereoRun(double* left, double* right, int n, const Settings& settings);
    void processMonoRun(double* samples, int n, const Settings& settings);
    // The state worked on in locals over a run, for callers that dither inside a loop of their own (same
    // results as processStereo on each frame). Written back on destruction; at most one per CDither at a
    // time, and no other process operation while it lives.
    class StereoRun
    {
      public:
        explicit StereoRun(CDither& aOwner)
            : owner(aOwner), first(aOwner.firstState), second(aOwner.secondState), a(aOwner.left),
              b(aOwner.right)
        {
        }
        ~StereoRun()
        {
            forgetNonFinite(a);
            forgetNonFinite(b);
            owner.firstState = first;
            owner.secondState = second;
            owner.left = a;
            owner.right = b;
        }
        StereoRun(const StereoRun&) = delete;
        StereoRun& operator=(const StereoRun&) = delete;

        void process(double& l, double& r, const Settings& s)
        {
            const std::int32_t r1 = stepFirst(first);
            const std::int32_t r2 = stepSecond(second, first);
            l = ditherSample(l, r1, a, s);
            r = ditherSample(r, r2, b, s);
        }
        void processRun(double* l, double* r, int n, const Settings& s)
        {
            for (int i = 0; i < n; ++i)
                process(l[i], r[i], s);
        }

      private:
        CDither& owner;
        std::uint32_t first;
        std::int32_t second;
        Channel a;
        Channel b;
    };

    // One dithered mono sample: only the first stream advances, the left history is used.
    void processMono(double& sample, const Settings& settings);
    void processMono(double& sample) { processMono(sample, loadSettings()); }

    // Onto the grid of the mask: saturates at the end points, truncates toward zero, then rounds down.
    static double quantise(double v, std::uint32_t mask);

    // Steps of the random streams, exposed for tests: r1 (first stream) and r2 (second stream, which is
    // derived from the new first-stream state and advanced only in stereo).
    std::int32_t nextFirst();
    std::int32_t nextSecond();

    std::uint32_t getMask() const { return mask; }
    double getAmplitude() const { return amplitude; }
    double getScaledCoefficient(int i) const { return scaled[i]; }

  private:
    // Checked once per run, off the error-feedback recursion.
    static void forgetNonFinite(Channel& c)
    {
        const double* e = c.error;
        if (!std::isfinite(e[0] + e[1] + e[2] + e[3] + e[4]))
            c = Channel{};
    }
    static std::int32_t stepFirst(std::uint32_t& first);
    static std::int32_t stepSecond(std::int32_t& second, std::uint32_t first);
    static double ditherSample(double x, std::int32_t r, Channel& channel, const Settings& settings);

    CRelaxed<std::uint32_t> mask{kMask24};
    CRelaxed<double> amplitude{kAmplitude24};
    CRelaxed<int> type{0};
    CRelaxed<double> depth{1.0};      // Dither Depth x 0.1 x 1/256
    CRelaxed<double> coefficients[5]; // a1 to a5 of the type
    CRelaxed<double> scaled[5];       // g1 to g5 = a x depth

    std::uint32_t firstState = 0; // R1, always below 2^31
    std::int32_t secondState = 0; // R2
    Channel left;
    Channel right;
};

// Audio-thread operations, inline so the chain's loop can keep its state in registers.

inline std::int32_t CDither::stepFirst(std::uint32_t& first)
{
    const std::uint32_t previous = first;
    const std::uint32_t t = ((previous & ~2u) | 1u) * 69069u;
    first = t >> 1;
    return static_cast<std::int32_t>(previous - first);
}

inline std::int32_t CDither::stepSecond(std::int32_t& second, std::uint32_t first)
{
    const std::int32_t previous = second;
    const auto t = static_cast<std::int32_t>(first * 1794865u);
    second = t >> 1;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(previous) - second);
}

inline std::int32_t CDither::nextFirst()
{
    return stepFirst(firstState);
}

inline std::int32_t CDither::nextSecond()
{
    return stepSecond(secondState, firstState);
}

inline double CDither::quantise(double v, std::uint32_t m)
{
    std::int32_t i;
    if (!(v < 1.0))
        i = 2147483647;
    else if (!(v > -1.0))
        i = -2147483647 - 1;
    else
        i = static_cast<std::int32_t>(v * 2147483646.0);
    const auto masked = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) & m);
    return masked * kFullScaleStep;
}

inline double CDither::ditherSample(double x, std::int32_t r, Channel& c, const Settings& s)
{
    double* e = c.error;
    const double* g = s.g;
    const double feedback = g[0] * e[0] + g[1] * e[1] + g[2] * e[2] + g[3] * e[3] + g[4] * e[4];
    e[4] = e[3];
    e[3] = e[2];
    e[2] = e[1];
    e[1] = e[0];
    const double y = x + feedback;
    const double q = quantise(y + r * kFullScaleStep * s.amplitude, s.mask);
    e[0] = (q - y) * 1024.0;
    return q;
}

inline void CDither::processStereo(double& l, double& r, const Settings& s)
{
    const std::int32_t r1 = nextFirst();
    const std::int32_t r2 = nextSecond();
    l = ditherSample(l, r1, left, s);
    r = ditherSample(r, r2, right, s);
    forgetNonFinite(left);
    forgetNonFinite(right);
}

inline void CDither::processMono(double& sample, const Settings& s)
{
    sample = ditherSample(sample, nextFirst(), left, s);
    forgetNonFinite(left);
}

inline void CDither::processStereoRun(double* l, double* r, int n, const Settings& s)
{
    StereoRun(*this).processRun(l, r, n, s);
}

inline void CDither::processMonoRun(double* samples, int n, const Settings& s)
{
    std::uint32_t first = firstState;
    Channel a = left;
    for (int i = 0; i < n; ++i)
        samples[i] = ditherSample(samples[i], stepFirst(first), a, s);
    forgetNonFinite(a);
    firstState = first;
    left = a;
}
