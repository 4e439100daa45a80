#include "host/LevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <ebur128.h>
#include <limits>

namespace merlow::render
{

namespace
{

double toDb(double linear)
{
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

} // namespace

CLevelAnalysis::CLevelAnalysis(int channels, int sampleRate) : channels(channels)
{
    state = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                         EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
}

CLevelAnalysis::~CLevelAnalysis()
{
    if (state != nullptr)
        ebur128_destroy(&state);
}

void CLevelAnalysis::add(const float* interleaved, int64_t frames)
{
    const int64_t count = frames * channels;
    for (int64_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(interleaved[i]));
    if (state != nullptr && frames > 0 &&
        ebur128_add_frames_float(state, interleaved, static_cast<size_t>(frames)) != EBUR128_SUCCESS)
    {
        ebur128_destroy(&state);
        state = nullptr;
    }
}

double CLevelAnalysis::samplePeakDb() const
{
    return toDb(peak);
}

double CLevelAnalysis::truePeakDb() const
{
    if (state == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    double highest = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double value = 0.0;
        if (ebur128_true_peak(state, static_cast<unsigned>(ch), &value) != EBUR128_SUCCESS)
            return std::numeric_limits<double>::quiet_NaN();
        highest = std::max(highest, value);
    }
    return toDb(highest);
}

double CLevelAnalysis::loudnessLufs() const
{
    double loudness = 0.0;
    if (state == nullptr || ebur128_loudness_global(state, &loudness) != EBUR128_SUCCESS)
        return std::numeric_limits<double>::quiet_NaN();
    return loudness;
}

} // namespace merlow::render
