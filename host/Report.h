// What merlow-render tells the user: the report printed after a render and the progress bar drawn while
// it runs.
#pragma once

#include "host/Renderer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace merlow::render
{

struct LevelFigures
{
    double samplePeakDb = 0.0; // dBFS
    double truePeakDb = 0.0;   // dBTP, NaN when unknown
    double loudnessLufs = 0.0; // LUFS, -inf when unmeasurable, NaN when unknown
};

struct RenderReport
{
    std::string plugin; // effect name and vendor
    std::string input, inputFormat;
    std::string output, outputFormat;
    int channels = 0;
    int sampleRate = 0;
    bool keepLatency = false;
    LevelFigures inputLevels, outputLevels;
    RenderStats stats;
    std::vector<std::string> alsoWritten; // state files and the editor picture
};

// The report, a few aligned lines ending in a newline.
std::string formatReport(const RenderReport& report);

// A one-line progress bar redrawn in place; draws nothing unless enabled.
class CProgressBar
{
  public:
    CProgressBar(bool enabled, std::FILE* stream) : enabled(enabled), stream(stream) {}
    ~CProgressBar() { finish(); }
    void update(double done);
    // Removes the bar so that what follows starts on a clean line.
    void finish();

  private:
    bool enabled;
    std::FILE* stream;
    int shownPercent = -1;
};

} // namespace merlow::render
