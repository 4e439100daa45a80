/*
 * Renders one input file through the plug-in and records the result in a report. renderFile hands
 * the job to CFileRender, which opens the reader and the first writer, then does either one plain
 * render or the series of passes a loudness target needs. Each pass gets its own plug-in instance,
 * set up by openPlugin, while the one reader is shared and rewound. complete() takes the last
 * pass, collects the extra outputs and only then gives the files their real names. Failures travel
 * as exceptions up to renderFile, which turns them into an exit code and a message.
 */
#include "host/RenderJob.h"

#include "host/AudioFiles.h"
#include "host/LoudnessTarget.h"
#include "host/ParameterControl.h"
#include "host/ParameterSearch.h"
#include "host/PluginInstance.h"
#include "host/RenderError.h"
#include "host/StateFiles.h"
#include "host/StreamAnalysis.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

namespace merlow::render
{

namespace
{

constexpr int64_t kLoudnessReadFrames = 1 << 14;

// format must hold exactly one conversion for a double. Text beyond 63 characters is cut off by
// snprintf, not written past the buffer.
std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string seconds(int64_t frames, int sampleRate)
{
    return sampleRate > 0 ? printed("%.2f s", static_cast<double>(frames) / sampleRate) : "?";
}

// More pins than the file has channels are accepted, fewer are not. render() repeats this check
// after resume(), because the counts are read from the plug-in's live structure and may have
// changed by then.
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
void checkDistinctOutputs(const FileJob& job, const RenderOptions& options)
{
    checkOutputIsNotInput(job.input, job.output);
    // The audio output stands at index 0 and was compared with the input above, so the loop starts
    // at 1. Each name is compared with those before it, which covers every pair once; an empty
    // name means that output was not asked for.
    const std::string named[] = {job.output, options.presetOut, options.stateOut, options.screenshot};
    for (size_t i = 1; i < std::size(named); ++i)
    {
        if (named[i].empty())
            continue;
        if (isSameFile(job.input, named[i]))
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

// Bits of resolution of a sample format; 0 for encodings that have no fixed grid.
int resolutionBits(int format)
{
    // The mask removes the container and byte order bits, leaving the sample encoding. Float
    // counts by its storage size, which ranks it above 16 and 24 bits in warnAboutDither.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0;
    }
}

struct GainParameter
{
    int index = 0;
    double lowest = 0.0, highest = 0.0, current = 0.0; // dB, as the plug-in displays them
};

// The plug-in interface carries a parameter as 0 to 1, so the value in dB can only be had by
// parsing the display text. Returns false when that text is not a number.
bool displayedNumber(CPluginInstance& plugin, int index, double& number)
{
    return parseNumber(plugin.parameterDisplay(index), number, false);
}

// Learns the range by moving the parameter to both ends and reading the display there.
// searchTarget runs this on an instance that is never used for audio.
GainParameter gainParameter(CPluginInstance& plugin, const std::string& name)
{
    GainParameter gain;
    try
    {
        gain.index = findParameter(plugin, name);
    }
    catch (const CRenderError&)
    {
        // The lookup failure is reworded, since the user asked for a loudness target and never
        // typed this parameter name.
        throw CRenderError(kExitPlugin, "--target-lufs needs a plug-in with Input Gain and Output Gain "
                                        "parameters; this one has no '" +
                                            name + "'");
    }
    const float was = plugin.parameter(gain.index);
    double atZero = 0.0, atOne = 0.0;
    bool numbers = displayedNumber(plugin, gain.index, gain.current);
    plugin.setParameter(gain.index, 0.0f);
    // The call stands left of && so that it runs even after an earlier reading failed; the other
    // way round, atZero would stay unread.
    numbers = displayedNumber(plugin, gain.index, atZero) && numbers;
    plugin.setParameter(gain.index, 1.0f);
    numbers = displayedNumber(plugin, gain.index, atOne) && numbers;
    // Restored before the check below can throw, and from the raw value, so no rounding of the
    // display creeps in.
    plugin.setParameter(gain.index, was);
    if (!numbers)
        throw CRenderError(kExitPlugin, "--target-lufs needs " + name + " to display its value in dB");
    // A parameter may run downwards, so the value displayed at 0 is not taken to be the lower one.
    gain.lowest = std::min(atZero, atOne);
    gain.highest = std::max(atZero, atOne);
    return gain;
}

// Sets a gain to the value nearest db that the plug-in displays, and returns that.
double setGain(CPluginInstance& plugin, const GainParameter& gain, double db, const char* format)
{
    // The gain goes through the same text route as a user's setting, with the index as its name:
    // 3.14159 with "%+.2f" is sent as "+3.14". The caller gets the displayed value back and can
    // reckon with the gain really in effect.
    applySetting(plugin, ParameterSetting{std::to_string(gain.index), printed(format, db), false});
    double shown = db;
    displayedNumber(plugin, gain.index, shown);
    return shown;
}

// One render of the whole file: its plug-in instance (still resumed), its output (finished by the caller)
// and what was measured.
struct Pass
{
    std::unique_ptr<CPluginInstance> plugin;
    std::unique_ptr<CAudioWriter> writer;
    RenderStats stats;
    LevelFigures output;
    bool outputMeasured = false;
    // As displayed after setting, not as requested; filled only when the pass was given gains.
    TargetGains gains;
};

// Serves one run() and holds references to the job, the context and the report, which must outlive
// it. The reader has to exist before makeWriter or openPlugin is called, and the two gain
// parameters must be known before openPlugin is given gains.
class CFileRender
{
  public:
    CFileRender(const FileJob& aJob, const JobContext& aContext, RenderReport& aReport)
        : job(aJob), context(aContext), options(*aContext.options), report(aReport)
    {
    }

    void run()
    {
        // Comes before any file is opened, so a clash of names is reported with nothing touched.
        checkDistinctOutputs(job, options);
        reader = std::make_unique<CAudioReader>(job.input);
        report.channels = reader->channels();
        report.sampleRate = reader->sampleRate();
        report.inputFormat = reader->describe();
        // Made before the plug-in is loaded, so that an output that cannot be written fails first.
        std::unique_ptr<CAudioWriter> writer = makeWriter();
        report.outputFormat = writer->describe();
        if (!writer->note().empty())
            note(writer->note());

        // A plain render passes no gains, which leaves the gains of the preset and settings alone
        // and skips the rewind.
        Pass last = options.targetLufs ? searchTarget(std::move(writer)) : render(std::move(writer), {}, 0);
        complete(last);
    }

  private:
    std::unique_ptr<CAudioWriter> makeWriter()
    {
        return std::make_unique<CAudioWriter>(job.output, reader->channels(), reader->sampleRate(),
                                              reader->format(), options.sampleFormat, reader->frames());
    }

    // Brings an instance to the point just before resume(). set may be null only when gains is
    // empty, as for the probe in searchTarget.
    std::unique_ptr<CPluginInstance> openPlugin(const std::optional<TargetGains>& gains, TargetGains* set)
    {
        const int channels = reader->channels();
        auto plugin = std::make_unique<CPluginInstance>(context.library, channels);
        plugin->open();
        plugin->setSampleRate(static_cast<float>(reader->sampleRate()));
        plugin->setBlockSize(options.blockSize);
        checkChannels(*plugin, context.library, channels);
        // State is loaded before the gains are set, so the gains of a loudness pass override those
        // from a bank, preset or single setting.
        applyStateOptions(*plugin, options, context.presetFile);
        if (gains)
        {
            set->inputDb = setGain(*plugin, inputGain, gains->inputDb, "%+.2f");
            set->outputDb = setGain(*plugin, outputGain, gains->outputDb, "%+.3f");
        }
        return plugin;
    }

    // passIndex counts the passes of a loudness target from 0; a plain render is pass 0.
    Pass render(std::unique_ptr<CAudioWriter> writer, const std::optional<TargetGains>& gains, int passIndex)
    {
        Pass pass;
        // The first pass uses the writer run() has already made; later passes hand in null and get
        // a new one.
        pass.writer = writer ? std::move(writer) : makeWriter();
        pass.plugin = openPlugin(gains, &pass.gains);
        // Formats and settings are the same in later passes, so the warning would only repeat
        // itself.
        if (passIndex == 0)
            warnAboutDither(*pass.plugin, *pass.writer);
        pass.plugin->resume();
        checkChannels(*pass.plugin, context.library, reader->channels());
        // The latency is read after resume(), and a negative figure counts as none. Without
        // keepLatency the writer is told 0.
        pass.writer->setMetadata(reader->metadata(),
                                 options.keepLatency ? std::max(0, pass.plugin->latency()) : 0);
        // The pass before has read the input to its end. A plain render finds the reader still at
        // its start.
        if (gains)
            reader->rewind();

        // The input is the same in each pass, so it is measured in the first only. The output is
        // measured in all passes of a target, because the search steers by those figures.
        const bool measureInput = context.measureInput && passIndex == 0;
        const bool measureOutput = context.measureOutput || gains.has_value();
        std::unique_ptr<CStreamAnalysis> inputLevels, outputLevels;
        if (measureInput)
            inputLevels = std::make_unique<CStreamAnalysis>(reader->channels(), reader->sampleRate());
        if (measureOutput)
            outputLevels = std::make_unique<CStreamAnalysis>(reader->channels(), reader->sampleRate());

        // A target's passes share the file's progress: each has half of what the ones before left.
        const double base = gains ? 1.0 - std::ldexp(1.0, -passIndex) : 0.0;
        // Pass 0 covers 0 to 0.5, pass 1 covers 0.5 to 0.75 and pass 2 covers 0.75 to 0.875.
        // Progress thus never runs backwards or reaches 1 early, though the number of passes is
        // not known beforehand.
        const double share = gains ? std::ldexp(1.0, -passIndex - 1) : 1.0;
        RenderSettings settings;
        settings.blockSize = options.blockSize;
        settings.keepLatency = options.keepLatency;
        settings.leaveLastMeterReading = !options.screenshot.empty();
        // The lambda refers to base and share in this scope, so it must not be kept beyond this
        // call of render().
        if (context.progress)
            settings.progress = [&](double done) { context.progress(base + share * done); };
        settings.interrupted = context.interrupted;

        // Started after loading and set-up, so the time covers processing and the final level
        // figures only.
        const auto started = std::chrono::steady_clock::now();
        pass.stats =
            renderAudio(*pass.plugin, *reader, *pass.writer, inputLevels.get(), outputLevels.get(), settings);
        if (inputLevels)
        {
            report.inputLevels = inputLevels->finish();
            report.inputMeasured = true;
        }
        if (outputLevels)
        {
            pass.output = outputLevels->finish();
            pass.outputMeasured = true;
        }
        pass.stats.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Asked only after the render, once the input has been read through. Later passes read the
        // same file and would repeat the warning.
        if (passIndex == 0 && reader->truncated())
        {
            report.truncated = true;
            report.declaredFrames = reader->frames();
            warn("'" + job.input + "' is truncated: its header announces " +
                 std::to_string(reader->frames()) + " frames (" +
                 seconds(reader->frames(), reader->sampleRate()) + "), the file holds " +
                 std::to_string(reader->framesPresent()) + " (" +
                 seconds(reader->framesPresent(), reader->sampleRate()) + ")" +
                 (reader->truncationCause().empty()
                      ? ""
                      : " before its decoder stopped (" + reader->truncationCause() + ")") +
                 "; what it holds was rendered");
        }
        return pass;
    }

    Pass searchTarget(std::unique_ptr<CAudioWriter> firstWriter)
    {
        const auto started = std::chrono::steady_clock::now();
        TargetRequest request;
        {
            // The probe lives only inside this block and is gone before the first pass creates its
            // own instance; the parameter moves made on it therefore reach no audio.
            const std::unique_ptr<CPluginInstance> probe = openPlugin({}, nullptr);
            inputGain = gainParameter(*probe, "Input Gain");
            outputGain = gainParameter(*probe, "Output Gain");
        }
        request.loudnessLufs = *options.targetLufs;
        request.ceilingDbtp = options.ceilingDbtp;
        request.inputMinDb = inputGain.lowest;
        request.inputMaxDb = inputGain.highest;
        // The first pass starts from the gain that would bring the input itself to the target.
        const double inputLoudness = measureInputLoudness();
        // With a target of -14 LUFS, an input at -20 and a current gain of 0 dB, the search starts
        // at +6 dB. A loudness that is not finite gives no usable distance, so the current gain is
        // kept as the start.
        request.startInputDb =
            inputGain.current + (std::isfinite(inputLoudness) ? request.loudnessLufs - inputLoudness : 0.0);
        request.outputMinDb = outputGain.lowest;
        // The upper limit is the gain now set, not the parameter's highest: the search may turn
        // the output down but not above what the preset or settings chose.
        request.outputMaxDb = outputGain.current;

        std::optional<Pass> last;
        int passIndex = 0;
        // The callback must run at least once, since last is dereferenced afterwards. The output
        // of its final call is the one that is kept.
        const TargetOutcome outcome = searchLoudnessTarget(
            request,
            [&](TargetGains& gains)
            {
                last.reset(); // the previous pass's instance and output go before the next are made
                last = render(passIndex == 0 ? std::move(firstWriter) : nullptr, gains, passIndex);
                ++passIndex;
                // Hands the displayed gains back to the search, so that the measured figures
                // belong to gains that were really used and not to unrounded requests.
                gains = last->gains;
                return PassFigures{last->output.loudnessLufs, last->output.truePeakDb};
            });
        TargetReport target{request.loudnessLufs,  request.ceilingDbtp,    outcome.reached,
                            outcome.gains.inputDb, outcome.gains.outputDb, outcome.passes,
                            outcome.failure};
        report.target = target;
        // The speed of the whole search: every pass was part of making this output.
        last->stats.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A missed target is no exception: the last pass is still written, and complete() chooses
        // the exit code from the report.
        if (!outcome.reached)
            warn("'" + job.input + "': " + printed("%.1f LUFS", target.loudnessLufs) +
                 printed(" cannot be reached under %.1f dBTP: ", target.ceilingDbtp) + outcome.failure +
                 printed("; the output was written at %.2f LUFS", outcome.figures.loudnessLufs) +
                 printed(", %.2f dBTP", outcome.figures.truePeakDbtp));
        // A Pass owns its instance and writer through unique_ptr and cannot be copied, so it is
        // moved out of the optional.
        return std::move(*last);
    }

    // The integrated loudness of the input alone, read once before the passes; the reader is rewound.
    double measureInputLoudness()
    {
        CLevelAnalysis loudness(reader->channels(), reader->sampleRate(), CLevelAnalysis::kLoudness);
        std::vector<float> frames(static_cast<size_t>(kLoudnessReadFrames * reader->channels()));
        // A read of 0 frames ends the loop. The interrupt is polled once per block, that is after
        // at most 16384 frames.
        while (const int64_t got = reader->read(frames.data(), kLoudnessReadFrames))
        {
            if (context.interrupted && context.interrupted())
                throw CRenderError(kExitInterrupted, "interrupted; no output was written");
            loudness.add(frames.data(), got);
        }
        reader->rewind();
        return loudness.loudnessLufs();
    }

    // Compares the grid of the output with the plug-in's dither setting. A 24-bit input written as
    // 16-bit with no dither gets the first warning, dither to 16 bits in a 24-bit file the second,
    // and 16-bit dither in a 16-bit file none.
    void warnAboutDither(CPluginInstance& plugin, const CAudioWriter& writer)
    {
        const int outputBits = resolutionBits(writer.format());
        const int inputBits = resolutionBits(reader->format());
        std::string mode;
        bool hasMode = true;
        try
        {
            mode = trimmed(plugin.parameterDisplay(findParameter(plugin, "Dither Mode")));
        }
        catch (const CRenderError&)
        {
            // A plug-in without this parameter is no failure here; the flag only changes the
            // wording of the warning.
            hasMode = false;
        }
        // Any other text, including that of a missing parameter, counts as no dither.
        const int ditherBits = mode == "16" ? 16 : mode == "24" ? 24 : 0;
        if (outputBits == 16 && inputBits > 16 && ditherBits != 16)
            warn("'" + job.output + "': writing 16-bit samples from " + reader->describe() +
                 " material without dither" +
                 (hasMode ? " (Dither Mode is " + mode + "); --set \"Dither Mode=16\" dithers to that grid"
                          : ": the plug-in has no Dither Mode and merlow-render adds none"));
        else if (ditherBits > 0 && outputBits > ditherBits)
            warn("'" + job.output + "': Dither Mode is " + mode + " but the output is " + writer.describe() +
                 ": dither to " + mode + " bits in a deeper file only adds noise; use --format " + mode +
                 ", or set Dither Mode to None");
    }

    // The order matters: picture, suspend, plug-in state, end of the audio, then the commits. An
    // exception before the first commit leaves none of the outputs under its real name.
    void complete(Pass& last)
    {
        report.stats = last.stats;
        report.outputLevels = last.output;
        report.outputMeasured = last.outputMeasured;
        report.plugin = describePlugin(*last.plugin, context.library);
        if (last.stats.clippedSamples > 0)
            note(std::to_string(last.stats.clippedSamples) +
                 " samples beyond full scale were clipped in the " + last.writer->describe() + " output");

        // The editor is pictured after the last block and before suspend, so it shows the render's state.
        std::unique_ptr<CAtomicFile> picture;
        bool pictureMade = false;
        if (!options.screenshot.empty())
        {
            picture = std::make_unique<CAtomicFile>(options.screenshot);
            std::error_code ec;
            // The plug-in's own answer is not enough; the picture must also hold data. file_size
            // returns a huge value on failure, which would pass the comparison, so ec is tested
            // after it.
            pictureMade = last.plugin->renderEditor(picture->temporaryPath(), options.screenshotScale) &&
                          std::filesystem::file_size(picture->temporaryPath(), ec) > 0 && !ec;
        }
        last.plugin->suspend();

        std::unique_ptr<CAtomicFile> presetFile, stateFile;
        const auto prepare = [&](std::unique_ptr<CAtomicFile>& file, const std::string& path, StateKind kind)
        {
            // With no path given the pointer stays null, which the commit loop below relies on to
            // skip that file.
            if (path.empty())
                return;
            const std::vector<unsigned char> bytes = takeState(*last.plugin, kind);
            file = std::make_unique<CAtomicFile>(path);
            file->write(bytes.data(), bytes.size());
        };
        prepare(presetFile, options.presetOut, StateKind::preset);
        prepare(stateFile, options.stateOut, StateKind::bank);
        last.writer->finish();

        // Everything is complete under temporary names; only now does any of it take its real name.
        last.writer->commit();
        // Set as soon as the audio has its name, so the report stays true if a later commit
        // throws.
        report.written = true;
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
        if (!last.writer->lostMetadata().empty())
        {
            std::string lost;
            for (const std::string& what : last.writer->lostMetadata())
                lost += (lost.empty() ? "" : ", ") + what;
            note("'" + job.output + "' (" + last.writer->describe() + ") cannot hold " + lost + " of '" +
                 job.input + "'; left out");
        }

        // Thrown after the other outputs are in place, so a failed picture costs nothing else. It
        // also skips the choice below, which makes this exit code outrank a missed target and a
        // truncated input.
        if (picture && !pictureMade)
            throw CRenderError(kExitScreenshot,
                               "this plug-in cannot render its editor; the audio output was written");
        // When the target was missed and the input was truncated as well, the missed target
        // decides the code; the truncation still shows in the report.
        report.exitCode = report.target && !report.target->reached ? kExitTargetMissed
                          : report.truncated                       ? kExitTruncated
                                                                   : kExitOk;
    }

    // The text is kept in the report even when no callback is set. note() stores into the same
    // list and differs only in the callback it uses.
    void warn(const std::string& text)
    {
        report.warnings.push_back(text);
        if (context.warn)
            context.warn(text);
    }

    void note(const std::string& text)
    {
        report.warnings.push_back(text);
        if (context.note)
            context.note(text);
    }

    const FileJob& job;
    const JobContext& context;
    const RenderOptions& options;
    RenderReport& report;
    // Shared by all passes and by the loudness measurement; whoever reads it to the end before
    // another pass relies on a rewind.
    std::unique_ptr<CAudioReader> reader;
    // Filled by searchTarget from its probe; until then they hold index 0 and must not be used to
    // set a gain.
    GainParameter inputGain, outputGain;
};

} // namespace

// Goes from the broadest to the narrowest, each step overriding the one before: whole bank,
// current program, single parameters. Settings are applied in their given order, so the later of
// two for one parameter wins.
void applyStateOptions(CPluginInstance& plugin, const RenderOptions& options, const std::string& presetFile)
{
    if (!options.stateIn.empty())
        loadStateFile(plugin, StateKind::bank, options.stateIn);
    if (!presetFile.empty())
        loadStateFile(plugin, StateKind::preset, presetFile);
    for (const ParameterSetting& setting : options.settings)
        applySetting(plugin, setting);
}

// Failures of the run come back inside the report, along with whatever was filled in before them;
// written can be true beside an error. context.options must not be null.
RenderReport renderFile(const FileJob& job, const JobContext& context)
{
    RenderReport report;
    report.input = job.input;
    report.output = job.output;
    report.keepLatency = context.options->keepLatency;
    try
    {
        // The temporary ends with this statement, so the reader is closed before the report is
        // returned.
        CFileRender(job, context, report).run();
    }
    catch (const CRenderError& error)
    {
        report.exitCode = error.code();
        report.error = error.what();
        // A missing default library most likely means a build without the plug-in: say how to name one.
        if (error.code() == kExitPlugin && context.options->pluginPath.empty() &&
            !std::filesystem::exists(context.library))
            report.error += " (name a plug-in with --plugin LIB)";
    }
    catch (const std::exception& error)
    {
        // Other exceptions carry no exit code, so they are reported as file failures. This handler
        // must stay second, since CRenderError is itself a std::exception and would lose its code
        // here.
        report.exitCode = kExitFile;
        report.error = error.what();
    }
    return report;
}

} // namespace merlow::render
