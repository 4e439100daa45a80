// The command line of merlow-render: what it asks for, parsed and checked for form only. Whether files
// exist, parameters are known or values in range is decided later, against the files and the plug-in.
#pragma once

#include <optional>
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
    std::vector<std::string> inputs; // one, or several with an output folder
    std::string output;              // without an output folder
    std::string outputDir;           // several inputs: the outputs keep their file names in it
    std::string outputType;          // with outputDir: "wav", "aiff", "flac" or empty (the input's)
    int jobs = 0;                    // files rendered at once; 0: one per core
    std::string pluginPath;          // empty: the library installed beside the program
    int blockSize = 512;
    SampleFormat sampleFormat = SampleFormat::followInput;
    bool keepLatency = false;
    bool quiet = false;
    bool listParameters = false;
    bool showHelp = false;
    bool showVersion = false;
    std::vector<ParameterSetting> settings; // in the order given
    std::string presetIn, presetOut, stateIn, stateOut, screenshot;
    int screenshotScale = 0; // percent, 100 or 200; 0: the editor's own size
    std::string reportJson;  // "-": standard output
    std::optional<double> targetLufs;
    double ceilingDbtp = -1.0;
};

constexpr int kMinBlockSize = 1;
constexpr int kMaxBlockSize = 8192;
constexpr int kMostJobs = 256;
constexpr double kLowestTargetLufs = -70.0, kHighestTargetLufs = 0.0;
constexpr double kLowestCeilingDbtp = -20.0, kHighestCeilingDbtp = 0.0;

// Throws CRenderError (kExitUsage) with one line naming the fault.
RenderOptions parseCommandLine(int argc, const char* const* argv);

struct FileJob
{
    std::string input, output;
};

// The files a run renders, in the order named; throws CRenderError (kExitUsage) when two inputs would be
// written to the same output.
std::vector<FileJob> plannedFiles(const RenderOptions& options);

// The text of --help; defaultPlugin is where the default library is looked up.
std::string helpText(const std::string& defaultPlugin);

// The line of --version.
std::string versionText();

} // namespace merlow::render
