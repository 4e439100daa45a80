// merlow-render: renders audio files offline through a VST 2.4 plug-in, loaded and driven as a DAW does.
#include "host/AtomicFile.h"
#include "host/CommandLine.h"
#include "host/JsonReport.h"
#include "host/ParameterControl.h"
#include "host/PluginInstance.h"
#include "host/PresetLookup.h"
#include "host/RenderError.h"
#include "host/RenderJob.h"
#include "host/Report.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace merlow::render;

namespace
{

// A progress bar only for runs that last long enough for one to help.
constexpr double kProgressAfterSeconds = 0.5;
// The listing reads no audio file that could give a rate, so it uses this fixed one.
constexpr int kListSampleRate = 48000;

// Written by the signal handler and polled by the render threads, both before a file starts and
// through JobContext::interrupted while it renders.
std::atomic<bool> interruptRequested{false};

// Does nothing but store the flag, since a signal handler may not lock, allocate or print. The
// render threads notice it and stop by themselves.
extern "C" void requestInterrupt(int)
{
    interruptRequested = true;
}

void installInterruptHandlers()
{
    // The zeroed flags leave SA_RESTART off, so a system call that a signal interrupts may return
    // early with EINTR.
    struct sigaction action = {};
    action.sa_handler = &requestInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

std::string programFolder()
{
    // The link names the running executable whatever the current folder is. If it cannot be read,
    // the current folder stands in.
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : program.parent_path().string();
}

std::string defaultPluginPath()
{
    // Resolved from the executable's folder by text alone, without touching the disk: a program in
    // /opt/tool/bin gives /opt/tool/lib/vst/MerlowLimiter.so.
    return (std::filesystem::path(programFolder()) / ".." / "lib" / "vst" / "MerlowLimiter.so")
        .lexically_normal()
        .string();
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

// --preset NAME as a file: a preset of the library, or the path it is.
std::string resolvePreset(const std::string& name, const std::string& library)
{
    // An empty name means that no preset was asked for, and it stays empty.
    if (name.empty())
        return name;
    const std::vector<std::string> folders = presetFolders(library, programFolder());
    const std::string found = findPresetFile(name, folders);
    std::error_code ec;
    // A result equal to the name counts as not found in the library; the name is then still good
    // if a file of that path exists.
    if (found != name || std::filesystem::exists(name, ec))
        return found;
    const std::string extension = ".vpt";
    // The strict comparison means that a name of just ".vpt" does not count as having the
    // extension, because no stem would be left.
    const bool hasExtension = name.size() > extension.size() &&
                              name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
    if (hasExtension && name.find('/') == std::string::npos)
    {
        // Loud.vpt where the library has Loud: a name, given as a file.
        const std::string stem = name.substr(0, name.size() - extension.size());
        // As above, a result that differs from what was asked for means that the library has it.
        // The user is then told the right spelling instead of getting the preset silently.
        if (findPresetFile(stem, folders) != stem)
            throw CRenderError(kExitFile, "there is no file '" + name +
                                              "'; the preset library has one named '" + stem +
                                              "': --preset " + stem);
        return name;
    }
    // Something written like a path is passed on unchanged even though no such file was found.
    // Only a bare word goes on to the error that lists the known names.
    if (hasExtension || name.find('/') != std::string::npos)
        return name;
    const std::vector<std::string> names = presetNames(folders);
    throw CRenderError(kExitFile,
                       "no preset named '" + name + "' in " +
                           (folders.empty() ? std::string("the preset library") : joined(folders)) +
                           (names.empty() ? "" : " (it has: " + joined(names) + ")") +
                           ", and no file of that name");
}

// Sets rate, block size and the state options before listing, so that the list describes the
// plug-in after those options and not as it was loaded.
int listOnly(const RenderOptions& options, const std::string& library, const std::string& presetFile)
{
    CPluginInstance plugin(library, 2);
    plugin.open();
    plugin.setSampleRate(kListSampleRate);
    plugin.setBlockSize(options.blockSize);
    applyStateOptions(plugin, options, presetFile);
    listParameters(plugin, std::cout);
    return kExitOk;
}

void prepareOutputFolder(const std::string& folder)
{
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec))
        return;
    // Makes the last level only: for out/a without an existing out this fails. The call can return
    // false with no error code set, hence the second wording.
    if (!std::filesystem::create_directory(folder, ec))
        throw CRenderError(kExitFile, "cannot make the output folder '" + folder +
                                          "': " + (ec ? ec.message() : "it is in the way of a file"));
}

// What a run prints while its files render: the warnings and lines of files, and the progress bar, which
// is taken down for every line and drawn again by the next update.
class CConsole
{
  public:
    explicit CConsole(bool progress) : bar(progress, stderr), started(std::chrono::steady_clock::now()) {}

    // Taking down the bar and printing happen under one lock, so lines from several render threads
    // do not mix with each other or with the bar. The flush puts the text out before the bar is
    // drawn again.
    void line(std::FILE* stream, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        bar.finish();
        std::fputs(text.c_str(), stream);
        std::fflush(stream);
    }
    void progress(double done, const std::string& label)
    {
        // The start time is set once in the constructor, so reading it needs no lock, and early
        // updates return without making the render threads wait for one another.
        if (!bar.isShown() ||
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() <
                kProgressAfterSeconds)
            return;
        std::lock_guard<std::mutex> guard(lock);
        bar.update(done, label);
    }
    void finish()
    {
        std::lock_guard<std::mutex> guard(lock);
        bar.finish();
    }
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

  private:
    std::mutex lock;
    CProgressBar bar;
    std::chrono::steady_clock::time_point started;
};

// Renders all planned files, on several threads if that helps, and reports on them afterwards in
// job order. The result is kExitInterrupted if a file was interrupted, otherwise the first
// failure's code.
int renderAll(const RenderOptions& options, const std::string& library, const std::string& presetFile)
{
    const std::vector<FileJob> jobs = plannedFiles(options);
    prepareOutputFolder(options.outputDir);
    const bool batch = jobs.size() > 1;
    const bool jsonToStdout = options.reportJson == "-";
    // JSON on standard output has to stay parseable, so the readable report is switched off there
    // just as it is by the quiet option.
    const bool humanReport = !options.quiet && !jsonToStdout;
    const bool wantsJson = !options.reportJson.empty();
    // The report file is made now, so that a folder it cannot be written to fails before any render.
    std::unique_ptr<CAtomicFile> jsonFile;
    if (wantsJson && !jsonToStdout)
    {
        // Checked before the report file is made, since the report would otherwise compete for one
        // name with an input or with another output of the same run.
        for (const FileJob& job : jobs)
            for (const std::string& other :
                 {job.input, job.output, options.presetOut, options.stateOut, options.screenshot})
                if (!other.empty() && isSameFile(options.reportJson, other))
                    throw CRenderError(kExitFile, "'" + options.reportJson +
                                                      "' is named for the report and as '" + other +
                                                      "'; choose another name");
        jsonFile = std::make_unique<CAtomicFile>(options.reportJson);
    }

    // The bar is drawn only when standard error is a terminal, so a redirected log does not fill
    // with it.
    CConsole console(::isatty(STDERR_FILENO) == 1);
    // One slot per job, sized up front and never resized. Each render thread writes only the slot
    // of the index it drew, so the reports need no lock, and they are read after the threads have
    // ended.
    std::vector<RenderReport> reports(jobs.size());
    // Each file's finished share, from 0 to 1. These are atomic because any render thread may add
    // them up while others store theirs.
    std::vector<std::atomic<double>> done(jobs.size());
    const auto overall = [&]
    {
        // Averages the shares with equal weight for every file, whatever its length: of four
        // files, one finished and one half done give 1.5 / 4 = 0.375. Relaxed loads suffice, as
        // the sum only feeds the bar.
        double sum = 0.0;
        for (const auto& share : done)
            sum += share.load(std::memory_order_relaxed);
        return sum / static_cast<double>(jobs.size());
    };
    const std::string label = batch ? "rendering " + std::to_string(jobs.size()) + " files" : "rendering";

    const auto renderOne = [&](size_t index)
    {
        const FileJob& job = jobs[index];
        const std::string prefix = "merlow-render: " + (batch ? job.input + ": " : std::string());
        JobContext context;
        context.options = &options;
        context.library = library;
        context.presetFile = presetFile;
        // The input's levels are shown by the report of one file and by the JSON report.
        context.measureInput = wantsJson || (humanReport && !batch);
        context.measureOutput = wantsJson || humanReport;
        context.interrupted = [] { return interruptRequested.load(); };
        // The index is captured by value and the rest by reference, which holds because the
        // context is used only while this call runs.
        context.progress = [&, index](double share)
        {
            done[index].store(share, std::memory_order_relaxed);
            console.progress(overall(), label);
        };
        context.warn = [&, prefix](const std::string& text)
        { console.line(stderr, prefix + "warning: " + text + "\n"); };
        context.note = [&, prefix](const std::string& text)
        { console.line(stderr, prefix + "note: " + text + "\n"); };
        // A file that never started still gets a filled report, so the summary, the JSON and the
        // exit code account for it.
        if (interruptRequested)
        {
            reports[index].input = job.input;
            reports[index].output = job.output;
            reports[index].exitCode = kExitInterrupted;
            reports[index].error = "interrupted before it started";
            return;
        }
        reports[index] = renderFile(job, context);
        // Set for a failed file too, so that the overall share can still reach 1.
        done[index].store(1.0, std::memory_order_relaxed);
        const RenderReport& report = reports[index];
        // Interrupted files are left out here because one message after the loop covers them
        // together.
        if (!report.written && report.exitCode != kExitInterrupted)
            console.line(stderr, prefix + report.error + "\n");
        if (batch && humanReport && report.written)
            console.line(stdout, formatResultLine(report));
    };

    // hardware_concurrency() may return 0 when the number is unknown; one worker is assumed then.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Never more workers than files: three files on eight cores get three, or two if the options
    // ask for two jobs.
    const size_t workers =
        std::min(jobs.size(), options.jobs > 0 ? static_cast<size_t>(options.jobs) : cores);
    if (workers <= 1)
        for (size_t i = 0; i < jobs.size(); ++i)
            renderOne(i);
    else
    {
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (size_t w = 0; w < workers; ++w)
            threads.emplace_back(
                [&]
                {
                    // The shared counter gives each index to exactly one thread, and a thread that
                    // finishes early simply draws the next. Every thread ends on its first index
                    // past the last job.
                    for (size_t i = next++; i < jobs.size(); i = next++)
                        renderOne(i);
                });
        for (std::thread& thread : threads)
            thread.join();
    }
    console.finish();

    // Keeps the first failure in the order of the jobs, not in the order of time, so the code does
    // not depend on how the threads were scheduled.
    int exitCode = kExitOk;
    bool interrupted = false;
    for (const RenderReport& report : reports)
    {
        interrupted = interrupted || report.exitCode == kExitInterrupted;
        if (exitCode == kExitOk)
            exitCode = report.exitCode;
    }
    if (!batch && humanReport && reports.front().written)
        std::cout << formatReport(reports.front()) << std::flush;
    if (batch && humanReport)
        std::cout << formatSummary(reports, console.seconds()) << std::flush;
    // The error of a file that was written (its editor picture failed) comes after its report.
    for (const RenderReport& report : reports)
        if (report.written && !report.error.empty())
            std::fprintf(stderr, "merlow-render: %s%s\n", batch ? (report.input + ": ").c_str() : "",
                         report.error.c_str());
    if (interrupted)
        std::fprintf(stderr, "merlow-render: interrupted; %s\n",
                     batch ? "the files not yet complete were not written" : "no output was written");

    // Comes last and does not depend on success: failed and interrupted files appear in the JSON
    // as well.
    if (wantsJson)
    {
        const std::string json = formatJsonReport(reports);
        if (jsonFile)
        {
            jsonFile->write(json.data(), json.size());
            jsonFile->commit();
        }
        else
            std::cout << json << std::flush;
    }
    return interrupted ? kExitInterrupted : exitCode;
}

} // namespace

// Help and version return before a preset or plug-in is looked for, so they work without either. A
// CRenderError carries its own exit code; any other standard exception ends as kExitFile.
int main(int argc, char** argv)
{
    try
    {
        const RenderOptions options = parseCommandLine(argc, argv);
        if (options.showHelp)
        {
            std::cout << helpText(defaultPluginPath());
            return kExitOk;
        }
        if (options.showVersion)
        {
            std::cout << versionText();
            return kExitOk;
        }
        const std::string library = options.pluginPath.empty() ? defaultPluginPath() : options.pluginPath;
        // From here on an interrupt no longer ends the process by itself but sets the flag, which
        // lets renderAll finish its reports.
        installInterruptHandlers();
        const std::string presetFile = resolvePreset(options.presetIn, library);
        if (!options.listParameters)
            return renderAll(options, library, presetFile);
        try
        {
            return listOnly(options, library, presetFile);
        }
        catch (const CRenderError& error)
        {
            // A missing default library most likely means a build without the plug-in: say how to name one.
            if (error.code() == kExitPlugin && options.pluginPath.empty() &&
                !std::filesystem::exists(library))
                throw CRenderError(kExitPlugin,
                                   std::string(error.what()) + " (name a plug-in with --plugin LIB)");
            // Both this and the extended error leave the inner try and are printed by the outer
            // handler.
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
