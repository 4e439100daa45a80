// merlow-render: renders audio files offline through a VST 2.4 plug-in, loaded and driven as a DAW does.
#include "host/AudioFiles.h"
#include "host/CommandLine.h"
#include "host/LevelAnalysis.h"
#include "host/ParameterControl.h"
#include "host/PluginInstance.h"
#include "host/RenderError.h"
#include "host/Renderer.h"
#include "host/Report.h"
#include "host/StateFiles.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

using namespace merlow::render;

namespace
{

// Files shorter than this render too fast for a progress bar to help.
constexpr double kProgressFromSeconds = 10.0;
constexpr int kListSampleRate = 48000;

std::atomic<bool> interruptRequested{false};

extern "C" void requestInterrupt(int)
{
    interruptRequested = true;
}

void installInterruptHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &requestInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

std::string defaultPluginPath()
{
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = ec ? std::filesystem::path(".") : program.parent_path();
    return (folder / ".." / "lib" / "vst" / "MerlowLimiter.so").lexically_normal().string();
}

void note(const std::string& text)
{
    std::fprintf(stderr, "merlow-render: note: %s\n", text.c_str());
}

// State from files first, then the single settings, so a --set always has the last word.
void applyStateOptions(CPluginInstance& plugin, const RenderOptions& options)
{
    if (!options.stateIn.empty())
        loadStateFile(plugin, StateKind::bank, options.stateIn);
    if (!options.presetIn.empty())
        loadStateFile(plugin, StateKind::preset, options.presetIn);
    for (const ParameterSetting& setting : options.settings)
        applySetting(plugin, setting);
}

void checkChannels(CPluginInstance& plugin, const std::string& library, int channels)
{
    if (plugin.numInputs() >= channels && plugin.numOutputs() >= channels)
        return;
    throw CRenderError(kExitPlugin, "'" + library + "' has " + std::to_string(plugin.numInputs()) +
                                        " input(s) and " + std::to_string(plugin.numOutputs()) +
                                        " output(s); it cannot render a " +
                                        (channels == 1 ? "mono" : "stereo") + " file");
}

// Every file the run writes must be a file of its own, and none of them the input.
void checkDistinctOutputs(const RenderOptions& options)
{
    checkOutputIsNotInput(options.input, options.output);
    const std::string named[] = {options.output, options.presetOut, options.stateOut, options.screenshot};
    for (size_t i = 1; i < std::size(named); ++i)
    {
        if (named[i].empty())
            continue;
        if (isSameFile(options.input, named[i]))
            throw CRenderError(kExitFile, "'" + named[i] + "' is the INPUT file; choose another name");
        for (size_t j = 0; j < i; ++j)
            if (!named[j].empty() && isSameFile(named[i], named[j]))
                throw CRenderError(kExitFile,
                                   "'" + named[i] + "' is named for two outputs; choose another name");
    }
}

std::string describePlugin(CPluginInstance& plugin, const std::string& library)
{
    std::string text = plugin.effectName();
    if (text.empty())
        text = std::filesystem::path(library).filename().string();
    const std::string vendor = plugin.vendorName();
    return vendor.empty() ? text : text + " (" + vendor + ")";
}

LevelFigures figuresOf(const CLevelAnalysis& levels)
{
    return {levels.samplePeakDb(), levels.truePeakDb(), levels.loudnessLufs()};
}

int listOnly(const RenderOptions& options, const std::string& library)
{
    CPluginInstance plugin(library, 2);
    plugin.open();
    plugin.setSampleRate(kListSampleRate);
    plugin.setBlockSize(options.blockSize);
    applyStateOptions(plugin, options);
    listParameters(plugin, std::cout);
    return kExitOk;
}

int render(const RenderOptions& options, const std::string& library)
{
    checkDistinctOutputs(options);
    CAudioReader reader(options.input);
    const int channels = reader.channels();
    CAudioWriter writer(options.output, channels, reader.sampleRate(), reader.format(), options.sampleFormat);
    if (!writer.note().empty())
        note(writer.note());

    CPluginInstance plugin(library, channels);
    plugin.open();
    plugin.setSampleRate(static_cast<float>(reader.sampleRate()));
    plugin.setBlockSize(options.blockSize);
    checkChannels(plugin, library, channels);
    applyStateOptions(plugin, options);
    plugin.resume();
    checkChannels(plugin, library, channels);

    CLevelAnalysis inputLevels(channels, reader.sampleRate());
    CLevelAnalysis outputLevels(channels, reader.sampleRate());
    const bool longRender = static_cast<double>(reader.frames()) > kProgressFromSeconds * reader.sampleRate();
    CProgressBar progress(::isatty(STDERR_FILENO) == 1 && longRender, stderr);
    RenderSettings settings;
    settings.blockSize = options.blockSize;
    settings.keepLatency = options.keepLatency;
    settings.leaveLastMeterReading = !options.screenshot.empty();
    settings.progress = [&](double done) { progress.update(done); };
    settings.interrupted = [] { return interruptRequested.load(); };
    const RenderStats stats = renderAudio(plugin, reader, writer, inputLevels, outputLevels, settings);
    progress.finish();
    if (stats.clippedSamples > 0)
        note(std::to_string(stats.clippedSamples) + " samples beyond full scale were clipped in the " +
             writer.describe() + " output");

    // The editor is pictured after the last block and before suspend, so it shows the render's state.
    std::unique_ptr<CAtomicFile> picture;
    bool pictureMade = false;
    if (!options.screenshot.empty())
    {
        picture = std::make_unique<CAtomicFile>(options.screenshot);
        std::error_code ec;
        pictureMade = plugin.renderEditor(picture->temporaryPath(), options.screenshotScale) &&
                      std::filesystem::file_size(picture->temporaryPath(), ec) > 0 && !ec;
    }
    plugin.suspend();

    std::unique_ptr<CAtomicFile> presetFile, stateFile;
    const auto prepare = [&](std::unique_ptr<CAtomicFile>& file, const std::string& path, StateKind kind)
    {
        if (path.empty())
            return;
        const std::vector<unsigned char> bytes = takeState(plugin, kind);
        file = std::make_unique<CAtomicFile>(path);
        file->write(bytes.data(), bytes.size());
    };
    prepare(presetFile, options.presetOut, StateKind::preset);
    prepare(stateFile, options.stateOut, StateKind::bank);
    writer.finish();

    // Everything is complete under temporary names; only now does any of it take its real name.
    RenderReport report;
    writer.commit();
    for (CAtomicFile* file : {presetFile.get(), stateFile.get()})
        if (file != nullptr)
        {
            file->commit();
            report.alsoWritten.push_back(file->targetPath());
        }
    if (pictureMade)
    {
        picture->commit();
        report.alsoWritten.push_back(picture->targetPath());
    }

    if (!options.quiet)
    {
        report.plugin = describePlugin(plugin, library);
        report.input = options.input;
        report.inputFormat = reader.describe();
        report.output = options.output;
        report.outputFormat = writer.describe();
        report.channels = channels;
        report.sampleRate = reader.sampleRate();
        report.keepLatency = options.keepLatency;
        report.inputLevels = figuresOf(inputLevels);
        report.outputLevels = figuresOf(outputLevels);
        report.stats = stats;
        std::cout << formatReport(report) << std::flush;
    }
    if (picture && !pictureMade)
        throw CRenderError(kExitScreenshot,
                           "this plug-in cannot render its editor; the audio output was written");
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        const RenderOptions options = parseCommandLine(argc, argv);
        const std::string library = options.pluginPath.empty() ? defaultPluginPath() : options.pluginPath;
        if (options.showHelp)
        {
            std::cout << helpText(defaultPluginPath());
            return kExitOk;
        }
        installInterruptHandlers();
        try
        {
            return options.listParameters ? listOnly(options, library) : render(options, library);
        }
        catch (const CRenderError& error)
        {
            // A missing default library most likely means a build without the plug-in: say how to name one.
            if (error.code() == kExitPlugin && options.pluginPath.empty() &&
                !std::filesystem::exists(library))
                throw CRenderError(kExitPlugin,
                                   std::string(error.what()) + " (name a plug-in with --plugin LIB)");
            throw;
        }
    }
    catch (const CRenderError& error)
    {
        std::fprintf(stderr, "merlow-render: %s\n", error.what());
        return error.code();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "merlow-render: %s\n", error.what());
        return kExitFile;
    }
}
