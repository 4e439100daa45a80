#include "host/Renderer.h"

#include "host/AudioFiles.h"
#include "host/LevelAnalysis.h"
#include "host/PluginInstance.h"
#include "host/RenderError.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <vector>

namespace merlow::render
{

namespace
{

constexpr int kGainReductionMeter = 8;

// Plug-in side buffers: one per pin, as many pins as the plug-in has or the file needs.
struct ChannelBuffers
{
    ChannelBuffers(int count, int frames)
        : data(static_cast<size_t>(count), std::vector<float>(static_cast<size_t>(frames)))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    void clear()
    {
        for (auto& channel : data)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

} // namespace

double gainReductionDb(float reading)
{
    // -20 log10(2^(32 r)) without forming a power that underflows for deep readings.
    return -20.0 * 32.0 * static_cast<double>(reading) * std::log10(2.0);
}

RenderStats renderAudio(CPluginInstance& plugin, CAudioReader& reader, CAudioWriter& writer,
                        CLevelAnalysis& inputLevels, CLevelAnalysis& outputLevels,
                        const RenderSettings& settings)
{
    const int channels = reader.channels();
    const int block = settings.blockSize;
    const int64_t latency = std::max(0, plugin.latency());
    const int64_t skip = settings.keepLatency ? 0 : latency;

    ChannelBuffers inputs(std::max(plugin.numInputs(), channels), block);
    ChannelBuffers outputs(std::max(plugin.numOutputs(), channels), block);
    std::vector<float> interleaved(static_cast<size_t>(block) * static_cast<size_t>(channels));

    RenderStats stats;
    stats.latency = static_cast<int>(latency);
    const bool clips = writer.clipsAtFullScale();
    bool askMeter = true;
    float deepestReading = 0.0f;

    // read: frames taken from the file; processed: frames through the plug-in, latency flush included.
    int64_t read = 0, processed = 0;
    bool inputEnded = false;
    const auto started = std::chrono::steady_clock::now();
    for (;;)
    {
        if (settings.interrupted && settings.interrupted())
            throw CRenderError(kExitInterrupted, "interrupted; no output was written");

        int64_t fromFile = 0;
        if (!inputEnded)
        {
            fromFile = reader.read(interleaved.data(), block);
            inputEnded = fromFile < block;
            inputLevels.add(interleaved.data(), fromFile);
            read += fromFile;
        }
        int64_t frames = block;
        if (inputEnded)
            frames = std::min<int64_t>(block, read + latency - processed);
        if (frames <= 0)
            break;

        inputs.clear();
        for (int64_t i = 0; i < fromFile; ++i)
            for (int ch = 0; ch < channels; ++ch)
                inputs.data[static_cast<size_t>(ch)][static_cast<size_t>(i)] =
                    interleaved[static_cast<size_t>(i * channels + ch)];
        outputs.clear();
        plugin.processReplacing(inputs.pointers.data(), outputs.pointers.data(), static_cast<int>(frames));

        if (askMeter && !(settings.leaveLastMeterReading && inputEnded))
        {
            float reading = 0.0f;
            askMeter = plugin.readMeter(kGainReductionMeter, reading);
            if (askMeter)
            {
                stats.gainReductionKnown = true;
                deepestReading = std::min(deepestReading, reading);
            }
        }

        const int64_t first = std::clamp<int64_t>(skip - processed, 0, frames);
        const int64_t count = frames - first;
        if (count > 0)
        {
            for (int64_t i = 0; i < count; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    interleaved[static_cast<size_t>(i * channels + ch)] =
                        outputs.data[static_cast<size_t>(ch)][static_cast<size_t>(first + i)];
            // Clipped here as the integer file would clip it, so the output figures describe the file.
            if (clips)
                for (float& sample : std::span(interleaved.data(), static_cast<size_t>(count * channels)))
                    if (std::fabs(sample) > 1.0f)
                    {
                        sample = std::copysign(1.0f, sample);
                        ++stats.clippedSamples;
                    }
            outputLevels.add(interleaved.data(), count);
            writer.write(interleaved.data(), count);
            stats.outputFrames += count;
        }
        processed += frames;
        if (settings.progress && reader.frames() > 0)
            settings.progress(static_cast<double>(read) / static_cast<double>(reader.frames()));
    }
    stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stats.inputFrames = read;
    stats.largestGainReductionDb = gainReductionDb(deepestReading);
    return stats;
}

} // namespace merlow::render
