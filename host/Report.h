// What merlow-render tells the user about a rendered file: the report printed after a render of one file,
// the line per file of a batch with its summary, and the progress bar drawn while it runs.
#pragma once

#include "host/LevelAnalysis.h"
#include "host/Renderer.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace merlow::render
{

struct TargetReport
{
    double loudnessLufs = 0.0; // asked for
    double ceilingDbtp = 0.0;
    bool reached = false;
    double inputGainDb = 0.0; // chosen
    double outputGainDb = 0.0;
    int passes = 0;
    std::string failure; // why it was not reached
};

// Everything known about one file of a run, rendered or not.
struct RenderReport
{
    std::string plugin; // effect name and vendor
    std::string input, inputFormat;
    std::string output, outputFormat;
    int channels = 0;
    int sampleRate = 0;
    bool keepLatency = false;
    bool inputMeasured = false, outputMeasured = false;
    LevelFigures inputLevels, outputLevels;
    RenderStats stats;
    bool truncated = false;
    int64_t declaredFrames = 0; // what a truncated input's header announced
    std::optional<TargetReport> target;
    std::vector<std::string> alsoWritten; // state files and the editor picture
    std::vector<std::string> warnings;
    bool written = false; // the output was committed
    int exitCode = 0;
    std::string error; // the failure, when exitCode is not 0 and not a warning's
};

// The report of one file, a few aligned lines ending in a newline.
std::string formatReport(const RenderReport& report);

// "-14.0 LUFS under -1.0 dBTP: reached (Input Gain +6.43 dB, Output Gain -0.42 dB; 4 passes)".
std::string describeTarget(const TargetReport& target);

// One line for a file of a batch, ending in a newline.
std::string formatResultLine(const RenderReport& report);

// The closing line of a batch.
std::string formatSummary(const std::vector<RenderReport>& reports, double seconds);

// A one-line progress bar redrawn in place; draws nothing unless enabled. update() may be called from
// several threads.
class CProgressBar
{
  public:
    CProgressBar(bool aEnabled, std::FILE* aStream) : enabled(aEnabled), stream(aStream) {}
    ~CProgressBar() { finish(); }
    void update(double done, const std::string& label = "rendering");
    // Removes the bar so that what follows starts on a clean line.
    void finish();
    bool isShown() const { return enabled; }

  private:
    bool enabled;
    std::FILE* stream;
    std::mutex lock;
    int shownPercent = -1;
    std::string shownLabel;
};

} // namespace merlow::render
