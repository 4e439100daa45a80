// The command line of merlow-render: what it asks for, parsed and checked for form only. Whether files
// exist, parameters are known or values in range is decided later, against the files and the plug-in.
#pragma once

#include <string>
#include <vector>

namespace merlow::render
{

enum class SampleFormat
{
    followInput,
    float32,
    pcm24,
    pcm16,
};

struct ParameterSetting
{
    std::string parameter; // name (any case) or index
    std::string value;     // display units or text; a normalised value when normalised is set
    bool normalised = false;
};

struct RenderOptions
{
    std::string input;
    std::string output;
    std::string pluginPath; // empty: the library installed beside the program
    int blockSize = 512;
    SampleFormat sampleFormat = SampleFormat::followInput;
    bool keepLatency = false;
    bool quiet = false;
    bool listParameters = false;
    bool showHelp = false;
    std::vector<ParameterSetting> settings; // in the order given
    std::string presetIn, presetOut, stateIn, stateOut, screenshot;
    int screenshotScale = 0; // percent, 100 or 200; 0: the editor's own size
};

constexpr int kMinBlockSize = 1;
constexpr int kMaxBlockSize = 8192;

// Throws CRenderError (kExitUsage) with one line naming the fault.
RenderOptions parseCommandLine(int argc, const char* const* argv);

// The text of --help; defaultPlugin is where the default library is looked up.
std::string helpText(const std::string& defaultPlugin);

} // namespace merlow::render
