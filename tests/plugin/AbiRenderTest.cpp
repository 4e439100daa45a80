// Render-level guarantees through the binary interface: no output sample above the ceiling, inter-sample
// peaks held near full scale with Auto Comp, the reconstruction meter leaves the audio alone, dither lands on
// its grid, and the enhance curve never inverts a transient.
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace
{
using Signal = std::vector<std::vector<float>>;

constexpr double kPi = std::numbers::pi;

double dbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

// Test material, stereo, 48 kHz. Levels are peak levels relative to full scale.
Signal noiseWithTransients(size_t length, double peakDb, unsigned start)
{
    // A fixed seed repeats the same material on each run, so a failure can be reproduced.
    std::mt19937 random(start);
    std::normal_distribution<double> normal(0.0, 0.15);
    Signal s(2, std::vector<float>(length));
    double peak = dbToGain(peakDb);
    for (size_t i = 0; i < length; ++i)
    {
        for (auto& channel : s)
        {
            double v = normal(random);
            // Hits fall at frames 17, 4818, 9619 and so on, the first negative and then
            // alternating. 4801 is not a multiple of 512, so they land at different places within
            // a block of that size.
            if (i % 4801 == 17)
                v = (i / 4801) % 2 ? 4.0 : -4.0; // a transient far above the noise
            // Dividing by 4 puts the hits exactly at peak and the noise's deviation at 0.0375 of
            // it; the clamp keeps a rare noise outlier within the same bound.
            channel[i] = static_cast<float>(std::clamp(v / 4.0, -1.0, 1.0) * peak);
        }
    }
    return s;
}

Signal bursts(size_t length, double peakDb)
{
    Signal s(2, std::vector<float>(length));
    double peak = dbToGain(peakDb);
    for (size_t i = 0; i < length; ++i)
    {
        // On for 2400 frames (50 ms), then off for 4800. The quiet part stays at 0.01 whatever the
        // peak, so a higher level widens the jump.
        bool on = (i / 2400) % 3 == 0;
        double v = on ? peak * std::sin(2 * kPi * 997.0 * i / 48000.0)
                      : 0.01 * std::sin(2 * kPi * 110.0 * i / 48000.0);
        s[0][i] = static_cast<float>(v);
        s[1][i] = static_cast<float>(-0.7 * v);
    }
    return s;
}

// A sine at a quarter of the rate sampled 45 degrees off its crests: its true peaks lie between the samples.
Signal interSamplePeakSine(size_t length, double truePeakDb)
{
    Signal s(2, std::vector<float>(length));
    double peak = dbToGain(truePeakDb);
    // The phase steps by 90 degrees from 45, so each sample is peak times plus or minus 0.707, 3
    // dB below the crest: at +6 dB the samples reach about 1.41 while the true peak is about 2.
    for (size_t i = 0; i < length; ++i)
        s[0][i] = s[1][i] = static_cast<float>(peak * std::sin(kPi / 2 * static_cast<double>(i) + kPi / 4));
    return s;
}

Signal musicLike(size_t length, double peakDb)
{
    Signal s(2, std::vector<float>(length));
    double peak = dbToGain(peakDb);
    for (size_t i = 0; i < length; ++i)
    {
        double t = static_cast<double>(i) / 48000.0;
        double beat = std::fmod(t, 0.5);
        double kick = std::exp(-beat * 30) * std::sin(2 * kPi * (50 + 80 * std::exp(-beat * 40)) * beat);
        double chord = 0.25 * (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t) +
                               std::sin(2 * kPi * 329.6 * t));
        double hat = std::fmod(t, 0.125) < 0.004 ? std::sin(2 * kPi * 7000 * t) * 0.5 : 0.0;
        // The parts add up to at most 0.5 * (1 + 0.45 + 0.5) = 0.975, so the first channel stays
        // just under peak rather than reaching it exactly.
        double v = 0.5 * (kick + chord * 0.6 + hat);
        s[0][i] = static_cast<float>(peak * v);
        s[1][i] = static_cast<float>(peak * (0.8 * v + 0.2 * chord));
    }
    return s;
}

// Lowpass below 0.4 of the rate (windowed sinc), for material inside the band the estimate can see.
Signal lowpass(const Signal& input, double cutoff)
{
    // An odd count gives the filter a centre tap at 63, and so a delay of 63 samples. The cutoff
    // is a fraction of the rate: 0.4 is 19.2 kHz at 48 kHz.
    const int taps = 127;
    std::vector<double> h(taps);
    double sum = 0;
    for (int k = 0; k < taps; ++k)
    {
        double m = k - (taps - 1) / 2.0;
        double sinc = m == 0 ? 2 * cutoff : std::sin(2 * kPi * cutoff * m) / (kPi * m);
        double window =
            0.42 - 0.5 * std::cos(2 * kPi * k / (taps - 1)) + 0.08 * std::cos(4 * kPi * k / (taps - 1));
        h[k] = sinc * window;
        sum += h[k];
    }
    Signal out(input.size(), std::vector<float>(input[0].size(), 0.0f));
    for (size_t c = 0; c < input.size(); ++c)
        for (size_t i = 0; i < input[c].size(); ++i)
        {
            double acc = 0;
            // Samples before the start count as zero. Dividing by sum makes the gain at zero
            // frequency 1, so the filter keeps the level of low material.
            for (int k = 0; k < taps && static_cast<size_t>(k) <= i; ++k)
                acc += h[k] / sum * input[c][i - k];
            out[c][i] = static_cast<float>(acc);
        }
    return out;
}

// True peak by 8x oversampling with a long windowed-sinc interpolator.
double truePeak(const Signal& signal, size_t from)
{
    constexpr int factor = 8;
    constexpr int half = 48;
    // Built once, on the first call. Row p interpolates the point p/8 of a sample after the
    // current one; row 0 gives back the sample itself, so the result also covers sample peaks.
    static const std::vector<std::vector<double>> phases = []
    {
        std::vector<std::vector<double>> table(factor, std::vector<double>(2 * half));
        for (int p = 0; p < factor; ++p)
            for (int k = -half + 1; k <= half; ++k)
            {
                double m = k - static_cast<double>(p) / factor;
                double sinc = m == 0 ? 1.0 : std::sin(kPi * m) / (kPi * m);
                table[p][k + half - 1] = sinc * (0.5 + 0.5 * std::cos(kPi * m / (half + 1)));
            }
        return table;
    }();
    // Only positions with enough neighbours on both sides are measured, which keeps the index in
    // range. The first and last 48 samples of the range are left out, and a range of fewer than 97
    // samples gives 0.
    double peak = 0;
    for (const auto& x : signal)
        for (size_t i = from + half; i + half < x.size(); ++i)
            for (const auto& h : phases)
            {
                double acc = 0;
                for (int k = 0; k < 2 * half; ++k)
                    acc += x[i + k - half + 1] * h[k];
                peak = std::max(peak, std::fabs(acc));
            }
    return peak;
}

// Each call creates a new host, so renders with different settings or block sizes can be compared
// sample for sample without one host's state reaching the next.
Signal renderWith(const Signal& input, std::initializer_list<std::pair<int, float>> parameters,
                  int block = 512)
{
    CTestHost host(pluginPath());
    EXPECT_NE(host.effect(), nullptr);
    host.start(48000, block);
    for (auto [index, value] : parameters)
        host.setParameter(index, value);
    // As a host restoring a project: the settings are in place before processing starts, so no gain ramps in.
    host.suspend();
    host.resume();
    return host.render(input, block);
}
} // namespace

TEST(AbiRender, DefaultsNeverExceedFullScale)
{
    const size_t n = 48000;
    struct Case
    {
        const char* name;
        Signal input;
    } cases[] = {{"noise and transients +18", noiseWithTransients(n, 18, 1)},
                 {"noise and transients +6", noiseWithTransients(n, 6, 2)},
                 {"bursts +18", bursts(n, 18)},
                 {"inter-sample-peak sine +12", interSamplePeakSine(n, 12)},
                 {"music-like +18", musicLike(n, 18)},
                 {"music-like +3", musicLike(n, 3)}};
    for (const Case& c : cases)
    {
        Signal out = renderWith(c.input, {});
        EXPECT_LE(samplePeak(out), 1.0f) << c.name;
        // With the output level lowered the ceiling follows it.
        Signal lowered = renderWith(c.input, {{5, 0.5f}}); // -4.5 dB
        // Parameter 5 at 0.5 puts the ceiling at about 0.596; the factor just above 1 allows for
        // float rounding.
        EXPECT_LE(samplePeak(lowered), static_cast<float>(dbToGain(-4.5)) * 1.000001f) << c.name;
    }
}

TEST(AbiRender, AutoCompHoldsTruePeaksOfInBandMaterial)
{
    const size_t n = 48000;
    struct Case
    {
        const char* name;
        Signal input;
    } cases[] = {{"quarter-rate sine, 45 degrees, +6 dBTP", interSamplePeakSine(n, 6)},
                 {"low-passed noise and transients +12", lowpass(noiseWithTransients(n, 12, 3), 0.4)},
                 {"low-passed music-like +12", lowpass(musicLike(n, 12), 0.4)}};
    for (const Case& c : cases)
    {
        Signal out = renderWith(c.input, {{9, 1.0f}});
        // The first 4800 samples (100 ms) are left out, so the start of the render does not count.
        // The bound of 0.35 dB below is an amplitude of about 1.041.
        double tp = 20 * std::log10(truePeak(out, 4800));
        EXPECT_LE(tp, 0.35) << c.name;
        std::printf("  Auto Comp, %s: output true peak %+.3f dBTP\n", c.name, tp);
        Signal plain = renderWith(c.input, {});
        std::printf("  without Auto Comp: %+.3f dBTP\n", 20 * std::log10(truePeak(plain, 4800)));
    }
    // Broadband material reaches beyond what the estimate sees: reported, not bounded.
    Signal broadband = noiseWithTransients(n, 12, 4);
    Signal out = renderWith(broadband, {{9, 1.0f}});
    std::printf("  Auto Comp, broadband noise +12: output true peak %+.3f dBTP\n",
                20 * std::log10(truePeak(out, 4800)));
}

TEST(AbiRender, MeterModeLeavesTheAudioBitIdentical)
{
    Signal input = musicLike(24000, 9);
    // Compared exactly, without a tolerance; parameter 8 is the sole setting passed differently to
    // the two renders.
    EXPECT_EQ(renderWith(input, {{8, 1.0f}}), renderWith(input, {}));
}

TEST(AbiRender, DitheredOutputLiesOnItsGrid)
{
    Signal input = musicLike(24000, 3);
    struct Case
    {
        float mode;
        float type;
        double scale;
    } cases[] = {
        {0.0f, 0.0f, 8388608.0}, {0.0f, 0.75f, 8388608.0}, {1.0f, 0.0f, 32768.0}, {1.0f, 1.0f, 32768.0}};
    for (const Case& c : cases)
    {
        Signal out = renderWith(input, {{11, c.mode}, {12, c.type}});
        for (const auto& channel : out)
            for (float s : channel)
            {
                // The scales are 2^23 and 2^15, so the product in double is exact and a sample on
                // the grid gives a whole number. With 32768, 0.25 gives 8192 and passes, while
                // 0.25001 gives about 8192.33 and fails.
                double steps = static_cast<double>(s) * c.scale;
                ASSERT_EQ(steps, std::floor(steps))
                    << "mode " << c.mode << " type " << c.type << " sample " << s;
            }
    }
}

TEST(AbiRender, SafeModeNeverInvertsOrOvershootsWithTheLongestAttack)
{
    const size_t n = 48000;
    for (double overDb : {6.0, 12.0, 18.0, 24.0})
    {
        // Isolated transients overDb above the threshold on a quiet bed.
        Signal input(2, std::vector<float>(n));
        for (size_t i = 0; i < n; ++i)
        {
            double bed = 0.05 * std::sin(2 * kPi * 200.0 * i / 48000.0);
            // A hit lasts 24 frames (0.5 ms) and comes every 6000, the first one negative. The
            // second channel gets half of it inverted, so both signs enter at once.
            double hit = (i % 6000 < 24) ? dbToGain(overDb) * ((i / 6000) % 2 ? 1.0 : -1.0) : 0.0;
            input[0][i] = static_cast<float>(bed + hit);
            input[1][i] = static_cast<float>(bed - 0.5 * hit);
        }
        for (float gain : {1.0f, 0.5f})
        {
            Signal out = renderWith(input, {{1, 1.0f}, {7, 1.0f}, {5, gain}});
            float ceiling = gain == 1.0f ? 1.0f : static_cast<float>(dbToGain(-4.5)) * 1.000001f;
            EXPECT_LE(samplePeak(out), ceiling) << overDb << " dB over";
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 104; i < n; ++i)
                {
                    // The output lags the input by 104 frames, so out[c][104] belongs to
                    // input[c][0].
                    float entering = input[c][i - 104];
                    // The bed stays within 0.05, so 0.5 picks out the hits alone; at +6 dB the
                    // half-size channel still reaches about 0.95 or more. Outputs close to zero
                    // are skipped, as their sign says little.
                    if (std::fabs(entering) > 0.5f && std::fabs(out[c][i]) > 1e-4f)
                    {
                        ASSERT_EQ(std::signbit(out[c][i]), std::signbit(entering))
                            << overDb << " dB over, sample " << i;
                    }
                }
        }
    }
}

TEST(AbiRender, NonFiniteInputIsTreatedAsSilenceAndTheOutputRecovers)
{
    Signal input = musicLike(24000, 0);
    input[0][1000] = std::numeric_limits<float>::quiet_NaN();
    input[1][1001] = std::numeric_limits<float>::infinity();
    input[0][1002] = -std::numeric_limits<float>::infinity();
    Signal out = renderWith(input, {});
    // Checked sample by sample before the peak, because comparisons with NaN are false and a
    // search for the maximum can pass over one.
    for (const auto& channel : out)
        for (float s : channel)
            ASSERT_TRUE(std::isfinite(s));
    EXPECT_LE(samplePeak(out), 1.0f);
    EXPECT_GT(samplePeak(out, 12000), 0.1f); // still audio, not silence
}

TEST(AbiRender, InPlaceBuffersGiveTheSameOutput)
{
    // Many hosts hand over the same buffers for input and output.
    Signal input = musicLike(12000, 9);
    Signal separate = renderWith(input, {{9, 1.0f}, {4, 0.5f}});
    // These are the steps of renderWith in the same order, because the comparison at the end is
    // exact and just the buffers may differ.
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start(48000, 512);
    host.setParameter(9, 1.0f);
    host.setParameter(4, 0.5f);
    host.suspend();
    host.resume();
    Signal buffers = input;
    for (size_t start = 0; start < buffers[0].size(); start += 512)
    {
        // 12000 frames make 23 full blocks and a last one of 224.
        VstInt32 count = static_cast<VstInt32>(std::min<size_t>(512, buffers[0].size() - start));
        float* channels[2] = {buffers[0].data() + start, buffers[1].data() + start};
        host.effect()->processReplacing(host.effect(), channels, channels, count);
    }
    EXPECT_EQ(buffers, separate);
}

TEST(AbiRender, OutputDoesNotDependOnTheBlockSize)
{
    Signal input = musicLike(9000, 9);
    // Dither is on here, so for equal results its sequence must start the same in each new host
    // and advance by frames, not by calls.
    Signal reference = renderWith(input, {{8, 1.0f}, {9, 1.0f}, {11, 1.0f}, {12, 0.5f}}, 512);
    for (int block : {1, 37, 64, 4096})
        EXPECT_EQ(renderWith(input, {{8, 1.0f}, {9, 1.0f}, {11, 1.0f}, {12, 0.5f}}, block), reference)
            << "block size " << block;
}
