// The ceiling and the sound at the edges, as a host meets them: the first samples after a start, bypass
// switched while audio plays, faulty samples and sample rates, every rate factor, and unity at 0 dB.
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
using Signal = std::vector<std::vector<float>>;

constexpr double kPi = std::numbers::pi;
constexpr int kInputGain = 0, kOutputGain = 5, kSafeMode = 7, kAutoComp = 9, kDitherMode = 11;

Signal sine(size_t length, double rate, double frequency, double amplitude)
{
    Signal s(2, std::vector<float>(length));
    for (size_t i = 0; i < length; ++i)
        s[0][i] = s[1][i] = static_cast<float>(amplitude * std::sin(2 * kPi * frequency * i / rate));
    return s;
}

// Chords and a decaying kick, scaled to a sample peak of peak.
Signal music(size_t length, double peak)
{
    Signal s(2, std::vector<float>(length));
    double largest = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const double t = i / 48000.0, beat = std::fmod(t, 0.25);
        const double kick =
            std::exp(-beat * 30) * std::sin(2 * kPi * (50 + 80 * std::exp(-beat * 40)) * beat);
        const double chord = std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t + 1) +
                             0.5 * std::sin(2 * kPi * 3520 * t);
        s[0][i] = static_cast<float>(kick + 0.3 * chord);
        s[1][i] = static_cast<float>(0.8 * kick - 0.3 * chord);
        largest = std::max({largest, std::fabs(double(s[0][i])), std::fabs(double(s[1][i]))});
    }
    for (auto& channel : s)
        for (float& x : channel)
            x = static_cast<float>(x * peak / largest);
    return s;
}

// A host restoring a project: the settings arrive before the sample rate and the first resume, which at any
// rate but 44.1 kHz builds a new engine.
void startAsProject(CTestHost& host, float rate, std::initializer_list<std::pair<int, float>> parameters,
                    int block = 512)
{
    ASSERT_NE(host.effect(), nullptr);
    host.dispatch(effOpen);
    for (auto [index, value] : parameters)
        host.setParameter(index, value);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    host.dispatch(effSetBlockSize, 0, block);
    host.resume();
}

Signal renderStarted(const Signal& input, float rate, std::initializer_list<std::pair<int, float>> parameters,
                     int block = 512)
{
    CTestHost host(pluginPath());
    startAsProject(host, rate, parameters, block);
    return host.render(input, block);
}

// Renders in blocks of block frames, bypassed where bypassed[block number] says so.
Signal renderSwitched(CTestHost& host, const Signal& input, const std::vector<bool>& bypassed, int block)
{
    Signal out(input.size(), std::vector<float>(input[0].size()));
    for (size_t start = 0, b = 0; start < input[0].size(); start += block, ++b)
    {
        host.dispatch(effSetBypass, 0, bypassed[b] ? 1 : 0);
        const VstInt32 count = static_cast<VstInt32>(std::min<size_t>(block, input[0].size() - start));
        float* in[2] = {const_cast<float*>(input[0].data()) + start,
                        const_cast<float*>(input[1].data()) + start};
        float* o[2] = {out[0].data() + start, out[1].data() + start};
        host.effect()->processReplacing(host.effect(), in, o, count);
    }
    return out;
}

double rmsDb(const Signal& s, size_t from, size_t length)
{
    double sum = 0;
    for (size_t i = from; i < from + length; ++i)
        sum += double(s[0][i]) * s[0][i];
    return 10 * std::log10(sum / length);
}

// A 0.9 sine from the very first sample, Output Gain -18 dB, with the engine built at the first resume: the
// ceiling holds from the first sample, and the output is what an engine that was not rebuilt gives.
TEST(AbiEdges, TheFirstStartKeepsTheCeiling)
{
    for (float rate : {48000.0f, 96000.0f})
        for (float input : {0.5f, 1.0f}) // Input Gain 0 and +18 dB
        {
            const Signal in = sine(static_cast<size_t>(rate / 4), rate, 1000, 0.9);
            CTestHost host(pluginPath());
            startAsProject(host, rate, {{kInputGain, input}, {kOutputGain, 0.0f}});
            const Signal first = host.render(in);
            host.suspend();
            host.resume();
            const Signal again = host.render(in);
            EXPECT_LE(samplePeak(first), std::pow(10.0f, -18.0f / 20.0f) * 1.000001f) << rate << " " << input;
            EXPECT_EQ(first, again) << rate << " " << input;
        }
}

TEST(AbiEdges, AQuietSineShowsNoReductionFromItsFirstSample)
{
    CTestHost host(pluginPath());
    startAsProject(host, 48000, {});
    Signal in = sine(512, 48000, 1000, 0.1), out = in;
    for (int block = 0; block < 20; ++block)
    {
        host.process(in, out);
        // The reading is the gain value in log units: 1e-9 is 0.0002 dB.
        ASSERT_GE(host.readMeter(8), -1e-9f) << "block " << block;
    }
}

TEST(AbiEdges, LeadingSilenceChangesNothing)
{
    const Signal material = music(24000, 2.0);
    Signal afterSilence(2, std::vector<float>(96000, 0.0f));
    for (int c = 0; c < 2; ++c)
        afterSilence[c].insert(afterSilence[c].end(), material[c].begin(), material[c].end());
    for (float autoComp : {0.0f, 1.0f})
    {
        const Signal a = renderStarted(material, 48000, {{kAutoComp, autoComp}});
        const Signal b = renderStarted(afterSilence, 48000, {{kAutoComp, autoComp}});
        double worst = 0;
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                worst = std::max(worst, std::fabs(double(a[c][i]) - b[c][96000 + i]));
        EXPECT_LE(worst, 1e-6) << "Auto Comp " << autoComp;
    }
}

// Bypass switched on and off every 20 blocks of 256 frames while material peaking at 0 dBFS plays: each
// output sample stays within the larger of what the processed and the bypassed path give alone, and the
// bypassed path alone is the input delayed by the latency, exactly.
TEST(AbiEdges, BypassSwitchesWithoutATransient)
{
    const Signal in = music(48000, 1.0);
    const size_t blocks = in[0].size() / 256 + 1;
    std::vector<bool> never(blocks, false), always(blocks, true), switching(blocks);
    for (size_t b = 0; b < blocks; ++b)
        switching[b] = (b / 20) % 2 == 1;
    for (float input : {0.5f, 1.0f})
    {
        Signal paths[3];
        const std::vector<bool>* patterns[3] = {&never, &always, &switching};
        for (int k = 0; k < 3; ++k)
        {
            CTestHost host(pluginPath());
            startAsProject(host, 48000, {{kInputGain, input}}, 256);
            paths[k] = renderSwitched(host, in, *patterns[k], 256);
        }
        const int latency = 104;
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < in[0].size(); ++i)
            {
                const float wanted = i < latency ? 0.0f : in[c][i - latency];
                ASSERT_EQ(std::memcmp(&paths[1][c][i], &wanted, sizeof(float)), 0) << i;
                const float larger = std::max(std::fabs(paths[0][c][i]), std::fabs(paths[1][c][i]));
                ASSERT_LE(std::fabs(paths[2][c][i]), larger * 1.000001f)
                    << "Input " << input << ", sample " << i;
            }
        EXPECT_LE(samplePeak(paths[2]), 1.0f) << input;
    }
}

// A NaN or an infinity arriving while bypassed, just before bypass is left, with dither on: nothing of it
// is held, and the output is that of the same material with silence in its place.
TEST(AbiEdges, AFaultySampleWhileBypassedIsNotHeldByTheDither)
{
    Signal in = sine(24000, 48000, 1000, 0.1), zeroed = in;
    for (size_t i : {5050u, 5100u})
    {
        in[0][i] = std::numeric_limits<float>::quiet_NaN();
        in[1][i] = std::numeric_limits<float>::infinity();
        zeroed[0][i] = zeroed[1][i] = 0.0f;
    }
    std::vector<bool> bypassed(24000 / 512 + 1, false);
    for (int b = 2; b < 10; ++b)
        bypassed[b] = true; // frames 1024 to 5119
    Signal out[2];
    for (int k = 0; k < 2; ++k)
    {
        CTestHost host(pluginPath());
        startAsProject(host, 48000, {{kDitherMode, 0.0f}}); // 24 bits
        out[k] = renderSwitched(host, k ? zeroed : in, bypassed, 512);
    }
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < out[0][c].size(); ++i)
            ASSERT_EQ(std::memcmp(&out[0][c][i], &out[1][c][i], sizeof(float)), 0) << c << " " << i;
    EXPECT_GT(samplePeak(out[0], 12000), 0.09f);
}

TEST(AbiEdges, AnUnusableSampleRateIsIgnored)
{
    const Signal in = music(40000, 2.0);
    CTestHost reference(pluginPath());
    reference.start(48000, 512);
    const Signal wanted = reference.render(in);
    for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        CTestHost host(pluginPath());
        host.start(48000, 512);
        host.dispatch(effSetSampleRate, 0, 0, nullptr, bad);
        EXPECT_EQ(host.effect()->initialDelay, 104) << bad;
        EXPECT_EQ(host.render(in), wanted) << bad;
    }
}

// Ten samples of 1e10 in -20 dBFS material would have the DC blocker hold an offset for half a minute.
TEST(AbiEdges, AnAbsurdBurstIsForgotten)
{
    const Signal clean = sine(48000 * 2, 48000, 1000, 0.1);
    Signal hit = clean;
    for (size_t i = 48000; i < 48010; ++i)
        hit[0][i] = hit[1][i] = i % 2 ? -1e10f : 1e10f;
    const Signal a = renderStarted(clean, 48000, {});
    const Signal b = renderStarted(hit, 48000, {});
    EXPECT_NEAR(rmsDb(b, 48000 + 24000, 4800), rmsDb(a, 48000 + 24000, 4800), 0.01);
    EXPECT_LE(samplePeak(b), samplePeak(a) * 1.001f);
}

// A band-limited click 20 dB over full scale with Safe Mode off: the look-ahead lets about the same through
// at 48, 96 and 192 kHz.
TEST(AbiEdges, AClickLeaksAboutTheSameAtEveryRate)
{
    double at48 = 0;
    for (float rate : {48000.0f, 96000.0f, 192000.0f})
    {
        const size_t n = static_cast<size_t>(rate / 4);
        Signal in(2, std::vector<float>(n, 0.0f));
        const int half = static_cast<int>(0.001 * rate);
        for (int k = -half; k <= half; ++k)
        {
            const double x = 2 * 20000.0 * k / rate;
            const double sinc = k == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
            const double window = 0.42 + 0.5 * std::cos(kPi * k / half) + 0.08 * std::cos(2 * kPi * k / half);
            in[0][n / 2 + k] = in[1][n / 2 + k] = static_cast<float>(10 * sinc * window);
        }
        const double peakDb = 20 * std::log10(samplePeak(renderStarted(in, rate, {{kSafeMode, 0.0f}})));
        if (rate == 48000.0f)
            at48 = peakDb;
        EXPECT_NEAR(peakDb, at48, 0.5) << rate;
        std::printf("  click +20 dB, Safe Mode off, %.0f Hz: output peak %+.2f dBFS\n", rate, peakDb);
    }
}

// Every gain at 0 dB and Safe Mode off: material the limiter leaves alone comes out at its own level, and a
// full-scale sine is not pushed over full scale.
TEST(AbiEdges, ZeroDecibelsIsUnity)
{
    const Signal quiet = sine(48000, 48000, 1000, std::pow(10.0, -10.0 / 20));
    EXPECT_NEAR(20 * std::log10(samplePeak(renderStarted(quiet, 48000, {{kSafeMode, 0.0f}}), 4800)), -10.0,
                0.005);
    Signal full(2, std::vector<float>(480000));
    for (size_t i = 0; i < full[0].size(); ++i)
        full[0][i] = full[1][i] = static_cast<float>(std::cos(kPi / 2 * static_cast<double>(i)));
    EXPECT_LE(samplePeak(renderStarted(full, 48000, {{kSafeMode, 0.0f}})), 1.0f);
}
} // namespace
