#pragma once

#include "engine/CRelaxed.h"

#include <cmath>
#include <cstdint>
#include <emmintrin.h>

// TPDF dither with error-feedback noise shaping onto a 24-bit or 16-bit grid. The output stays a double that
// lies exactly on the grid.
//
// The errors are stored as they are and the feedback coefficients carry the factor 1024 by which the errors
// are scaled in the formulas: a power of two, so every result is the one of the plain formulas bit for bit,
// while the recursion from one error to the next loses a multiply.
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
    static constexpr double kFullScaleStep = 4.656612875245797e-10; // 1 / 2147483647
    static constexpr std::uint32_t kMask24 = 0xFFFFFF00u;
    static constexpr std::uint32_t kMask16 = 0xFFFF0000u;
    static constexpr double kAmplitude24 = 1.1920930376163766e-07; // 1 / 8388607
    static constexpr double kAmplitude16 = 3.051758176297924e-05;  // 256 / 8388607

    // Error history of one channel: error[0] is the last error, error[1] to error[4] the ones before (not
    // scaled: the factor 1024 is in the coefficients).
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
        double g[5]; // feedback coefficients for the stored errors: a x depth x 1024
        std::uint32_t mask;
        double amplitude;
    };
    Settings loadSettings() const;

    // Dither of a run of frames with the state in locals (stores to the samples could otherwise alias it and
    // force it through memory on every sample, which lengthens the error-feedback recursion), one frame of
    // Channels values at a time (interleaved for stereo): stereo advances both random streams per frame, mono
    // only the first. commit() keeps the new state. At most one per CDither at a time, and no other process
    // operation while it lives.
    template <int Channels> class Run;

    // One dithered frame: both random streams advance.
    void processStereo(double& left, double& right, const Settings& settings);
    void processStereo(double& sampleL, double& sampleR) { processStereo(sampleL, sampleR, loadSettings()); }
    // processStereo (or processMono) on each sample of a run of at most kMaxRun, in place.
    static constexpr int kMaxRun = 32;
    void processStereoRun(double* left, double* right, int n, const Settings& settings);
    void processMonoRun(double* samples, int n, const Settings& settings);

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
    // g = a x depth (the coefficient for errors scaled by 1024).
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

// Audio-thread operations, inline so the chain's loops can keep their state in registers.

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

// Per sample: y = x + feedback, quantised with the dither added; the error kept is the quantised value minus
// y, so the dither noise is shaped along with the quantisation error. Both channels of a frame go through one
// pair of vector lanes (the lane of a missing channel carries zeros), and quantise stays in the vector
// registers: truncation, the grid's mask and the conversion back, with the saturation of quantise from one
// minimum (values at or beyond full scale, and NaN, reach the top; those at or below -1 already truncate to
// the bottom integer).
template <int Channels> class CDither::Run
{
    static_assert(Channels == 1 || Channels == 2);

  public:
    Run(CDither& aOwner, const Settings& s)
        : owner(&aOwner), first(aOwner.firstState), second(aOwner.secondState)
    {
        for (int k = 0; k < 5; ++k)
        {
            e[k] = _mm_set_pd(Channels == 2 ? aOwner.right.error[k] : 0.0, aOwner.left.error[k]);
            g[k] = _mm_set1_pd(s.g[k]);
        }
        amplitude = _mm_set1_pd(s.amplitude);
        maskBits = _mm_set1_epi32(static_cast<int>(s.mask));
    }

    __attribute__((always_inline)) void step(const double* in, double* out)
    {
        __m128i r = _mm_cvtsi32_si128(stepFirst(first));
        if constexpr (Channels == 2)
            r = _mm_unpacklo_epi32(r, _mm_cvtsi32_si128(stepSecond(second, first)));
        const __m128d step = _mm_set1_pd(kFullScaleStep);
        const __m128d noise = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(r), step), amplitude);
        __m128d feedback = _mm_mul_pd(g[0], e[0]);
        feedback = _mm_add_pd(feedback, _mm_mul_pd(g[1], e[1]));
        feedback = _mm_add_pd(feedback, _mm_mul_pd(g[2], e[2]));
        feedback = _mm_add_pd(feedback, _mm_mul_pd(g[3], e[3]));
        feedback = _mm_add_pd(feedback, _mm_mul_pd(g[4], e[4]));
        e[4] = e[3];
        e[3] = e[2];
        e[2] = e[1];
        e[1] = e[0];
        const __m128d y = _mm_add_pd(load(in), feedback);
        const __m128d v = _mm_add_pd(y, noise);
        // minpd gives its second operand for a NaN.
        const __m128d full =
            _mm_min_pd(_mm_mul_pd(v, _mm_set1_pd(2147483646.0)), _mm_set1_pd(2147483647.0));
        const __m128i units = _mm_and_si128(_mm_cvttpd_epi32(full), maskBits);
        const __m128d q = _mm_mul_pd(_mm_cvtepi32_pd(units), step);
        e[0] = _mm_sub_pd(q, y);
        store(out, q);
    }

    void commit()
    {
        owner->firstState = first;
        owner->secondState = second;
        for (int k = 0; k < 5; ++k)
        {
            owner->left.error[k] = _mm_cvtsd_f64(e[k]);
            if constexpr (Channels == 2)
                owner->right.error[k] = _mm_cvtsd_f64(_mm_unpackhi_pd(e[k], e[k]));
        }
        forgetNonFinite(owner->left);
        if constexpr (Channels == 2)
            forgetNonFinite(owner->right);
    }

  private:
    static __m128d load(const double* in)
    {
        if constexpr (Channels == 2)
            return _mm_loadu_pd(in);
        else
            return _mm_load_sd(in);
    }
    static void store(double* out, __m128d v)
    {
        if constexpr (Channels == 2)
            _mm_storeu_pd(out, v);
        else
            _mm_store_sd(out, v);
    }

    CDither* owner;
    std::uint32_t first;
    std::int32_t second;
    __m128d e[5];
    __m128d g[5];
    __m128d amplitude;
    __m128i maskBits;
};
