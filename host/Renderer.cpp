#include "host/Renderer.h"

#include "host/AudioFiles.h"
#include "host/PluginInstance.h"
#include "host/RenderError.h"
#include "host/StreamAnalysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace merlow::render
{

namespace
{

constexpr int kGainReductionMeter = 8;
// Meter readings 0 to 7: clip flags, input, reconstruction and output peaks of both channels.
constexpr int kLevelMeters = 8;
// The stretch at the end whose readings the editor's picture shows: one meter interval of the editor.
constexpr double kPictureStretchSeconds = 0.04;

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

// libsndfile reads and writes straight through to the file, one system call per request: the file is
// read and written in large pieces while the plug-in gets its blocks of whatever size.
constexpr int64_t kFileFrames = 1 << 14;

class CBufferedInput
{
  public:
    CBufferedInput(CAudioReader& aReader)
        : reader(aReader), channels(aReader.channels()), data(static_cast<size_t>(kFileFrames * channels))
    {
    }
    // As CAudioReader::read: fewer than count frames only at the end.
    int64_t read(float* interleaved, int64_t count)
    {
        int64_t done = 0;
        while (done < count)
        {
            if (position == held)
            {
                if (ended)
                    break;
                held = reader.read(data.data(), kFileFrames);
                position = 0;
                ended = held < kFileFrames;
                if (held == 0)
                    break;
            }
            const int64_t taken = std::min(count - done, held - position);
            std::copy_n(data.data() + position * channels, taken * channels, interleaved + done * channels);
            position += taken;
            done += taken;
        }
        return done;
    }

  private:
    CAudioReader& reader;
    int channels;
    std::vector<float> data;
    int64_t held = 0, position = 0;
    bool ended = false;
};

class CBufferedOutput
{
  public:
    CBufferedOutput(CAudioWriter& aWriter, int aChannels)
        : writer(aWriter), channels(aChannels), data(static_cast<size_t>(kFileFrames * aChannels))
    {
    }
    void write(const float* interleaved, int64_t count)
    {
        while (count > 0)
        {
            const int64_t taken = std::min(count, kFileFrames - held);
            std::copy_n(interleaved, taken * channels, data.data() + held * channels);
            held += taken;
            interleaved += taken * channels;
            count -= taken;
            if (held == kFileFrames)
                flush();
        }
    }
    void flush()
    {
        if (held > 0)
            writer.write(data.data(), held);
        held = 0;
    }

  private:
    CAudioWriter& writer;
    int channels;
    std::vector<float> data;
    int64_t held = 0;
};

} // namespace

double gainReductionDb(float reading)
{
    // -20 log10(2^(32 r)) without forming a power that underflows for deep readings.
    return -20.0 * 32.0 * static_cast<double>(reading) * std::log10(2.0);
}

RenderStats renderAudio(CPluginInstance& plugin, CAudioReader& reader, CAudioWriter& writer,
                        CStreamAnalysis* inputLevels, CStreamAnalysis* outputLevels,
                        const RenderSettings& settings)
{
    const int channels = reader.channels();
    const int block = settings.blockSize;
    const int64_t latency = std::max(0, plugin.latency());
    const int64_t skip = settings.keepLatency ? 0 : latency;

    ChannelBuffers inputs(std::max(plugin.numInputs(), channels), block);
    ChannelBuffers outputs(std::max(plugin.numOutputs(), channels), block);
    std::vector<float> interleaved(static_cast<size_t>(block) * static_cast<size_t>(channels));
    CBufferedInput input(reader);
    CBufferedOutput output(writer, channels);

    RenderStats stats;
    stats.latency = static_cast<int>(latency);
    const bool clips = writer.clipsAtFullScale();
    bool askMeter = true;
    float deepestReading = 0.0f;
    // Frames through the plug-in after which the picture's stretch begins; with no known length, the end of
    // the input.
    const int64_t stretchFrames =
        static_cast<int64_t>(std::ceil(kPictureStretchSeconds * reader.sampleRate()));
    const int64_t stretchStart = reader.frames() > 0
                                     ? std::max<int64_t>(0, reader.frames() + latency - stretchFrames)
                                     : std::numeric_limits<int64_t>::max();
    bool inStretch = false;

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
            fromFile = input.read(interleaved.data(), block);
            inputEnded = fromFile < block;
            if (inputLevels != nullptr)
                inputLevels->add(interleaved.data(), fromFile);
            read += fromFile;
        }
        int64_t frames = block;
        if (inputEnded)
            frames = std::min<int64_t>(block, read + latency - processed);
        if (frames <= 0)
            break;

        if (settings.leaveLastMeterReading && !inStretch && (processed + frames > stretchStart || inputEnded))
        {
            // What the picture shows starts here: the peaks collected so far are not part of it.
            inStretch = true;
            for (int index = 0; index < kLevelMeters && askMeter; ++index)
            {
                float dropped = 0.0f;
                plugin.readMeter(index, dropped);
            }
        }

        inputs.clear();
        for (int64_t i = 0; i < fromFile; ++i)
            for (int ch = 0; ch < channels; ++ch)
                inputs.data[static_cast<size_t>(ch)][static_cast<size_t>(i)] =
                    interleaved[static_cast<size_t>(i * channels + ch)];
        outputs.clear();
        plugin.processReplacing(inputs.pointers.data(), outputs.pointers.data(), static_cast<int>(frames));

        if (askMeter && !inStretch)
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
            if (outputLevels != nullptr)
                outputLevels->add(interleaved.data(), count);
            output.write(interleaved.data(), count);
            stats.outputFrames += count;
        }
        processed += frames;
        if (settings.progress && reader.frames() > 0)
            settings.progress(static_cast<double>(read) / static_cast<double>(reader.frames()));
    }
    output.flush();
    stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stats.inputFrames = read;
    stats.largestGainReductionDb = gainReductionDb(deepestReading);
    return stats;
}

} // namespace merlow::render
