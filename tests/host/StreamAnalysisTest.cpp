// The analyses on worker threads give exactly the figures of one libebur128 state over the whole stream,
// however the stream is cut into blocks, and the loudness and true peak the report gave before they did.
#include "HostTestSupport.h"
#include "host/LevelAnalysis.h"
#include "host/StreamAnalysis.h"

#include <algorithm>
#include <cmath>
#include <ebur128.h>
#include <gtest/gtest.h>

using namespace merlow::render;

namespace
{

void expectSame(const LevelFigures& a, const LevelFigures& b)
{
    EXPECT_EQ(a.samplePeakDb, b.samplePeakDb);
    EXPECT_EQ(a.truePeakDb, b.truePeakDb);
    EXPECT_EQ(a.loudnessLufs, b.loudnessLufs);
    EXPECT_EQ(a.loudnessRangeLu, b.loudnessRangeLu);
    EXPECT_EQ(a.shortTermMaxLufs, b.shortTermMaxLufs);
}

TEST(ConcurrentAnalysis, matchesOneStateOverTheWholeStream)
{
    const merlow::test::AudioData stereo = merlow::test::demoMix(12.0, 0.5f);
    merlow::test::AudioData mono = stereo;
    mono.channels = 1;
    mono.samples.resize(stereo.frames());
    for (size_t i = 0; i < mono.samples.size(); ++i)
        mono.samples[i] = stereo.samples[2 * i] - stereo.samples[2 * i + 1];

    for (const merlow::test::AudioData* audio : {&stereo, const_cast<const merlow::test::AudioData*>(&mono)})
    {
        const int64_t frames = static_cast<int64_t>(audio->frames());
        CLevelAnalysis whole(audio->channels, audio->sampleRate);
        whole.add(audio->samples.data(), frames);
        const LevelFigures reference = whole.figures();

        // The figures the report showed when one libebur128 state measured loudness and true peak together.
        ebur128_state* state = ebur128_init(static_cast<unsigned>(audio->channels), 48000,
                                            EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        ebur128_add_frames_float(state, audio->samples.data(), static_cast<size_t>(frames));
        double loudness = 0.0, peak = 0.0;
        ebur128_loudness_global(state, &loudness);
        for (unsigned ch = 0; ch < static_cast<unsigned>(audio->channels); ++ch)
        {
            double channelPeak = 0.0;
            ebur128_true_peak(state, ch, &channelPeak);
            peak = std::max(peak, channelPeak);
        }
        ebur128_destroy(&state);
        EXPECT_EQ(reference.loudnessLufs, loudness);
        EXPECT_EQ(reference.truePeakDb, 20.0 * std::log10(peak));
        EXPECT_GT(reference.loudnessLufs, -30.0);
        EXPECT_GT(reference.truePeakDb, reference.samplePeakDb);
        EXPECT_GT(reference.shortTermMaxLufs, reference.loudnessLufs);
        EXPECT_GT(reference.loudnessRangeLu, 0.0);

        for (const int64_t block : {int64_t{1} << 10, int64_t{7}, int64_t{100'000}})
        {
            CStreamAnalysis threaded(audio->channels, audio->sampleRate);
            // Blocks of one size until the last few, which are of another.
            for (int64_t at = 0; at < frames; at += block)
                threaded.add(audio->samples.data() + at * audio->channels, std::min(block, frames - at));
            expectSame(threaded.finish(), reference);
        }
    }
}

TEST(ConcurrentAnalysis, stopsCleanlyWhenNotFinished)
{
    const merlow::test::AudioData audio = merlow::test::demoMix(3.0);
    CStreamAnalysis abandoned(2, audio.sampleRate);
    abandoned.add(audio.samples.data(), static_cast<int64_t>(audio.frames()));
}

} // namespace
