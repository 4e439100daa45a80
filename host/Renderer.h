// The offline render: the input file through the plug-in into the output file, block by block, as a DAW
// bounces a track. The plug-in must be resumed; its latency is trimmed at the start and flushed with
// silence at the end unless it is kept.
#pragma once

#include <cstdint>
#include <functional>

namespace merlow::render
{

class CAudioReader;
class CAudioWriter;
class CPluginInstance;
class CStreamAnalysis;

struct RenderSettings
{
    int blockSize = 512;
    bool keepLatency = false;
    // The editor is pictured after the render: leave it the meter readings of the render's last 40 ms (the
    // editor's meter interval), so its meters stand as they would at the end of playback. The level readings
    // of everything before are read and dropped, and the report takes the largest gain reduction from the
    // blocks before that stretch.
    bool leaveLastMeterReading = false;
    std::function<void(double done)> progress; // fraction of the input, may be empty
    std::function<bool()> interrupted;         // polled once per block, may be empty
};

struct RenderStats
{
    int64_t inputFrames = 0;
    int64_t outputFrames = 0;
    int latency = 0;
    int64_t clippedSamples = 0;      // beyond full scale in an integer output file, written at full scale
    bool gainReductionKnown = false; // the plug-in answered the private meter read-out
    double largestGainReductionDb = 0.0;
    double seconds = 0.0; // wall-clock time of the render loop (the caller adds the analyses' wait)
};

// Throws CRenderError for a file error or an interruption; the output is then left unfinished. The
// analyses are fed the input as read and the output as written; either may be null when not wanted.
RenderStats renderAudio(CPluginInstance& plugin, CAudioReader& reader, CAudioWriter& writer,
                        CStreamAnalysis* inputLevels, CStreamAnalysis* outputLevels,
                        const RenderSettings& settings);

// The gain reduction in dB of the plug-in's gain-reduction meter reading (log units: gain 2^(32 x reading)).
double gainReductionDb(float reading);

} // namespace merlow::render
