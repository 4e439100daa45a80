/*
 * Turns the argument list into a RenderOptions, and that into the input and output pair of each
 * render. parseCommandLine looks each option up in a table of small functions that fill one shared
 * options object, gathers the file names, and checks combinations only after the last argument, so
 * the order of the options does not matter to those checks. plannedFiles then works out the output
 * names from the finished options. Wrong usage leaves through failUsage as an exception, so a
 * caller gets a complete result or none. Paths are handled as text here; no file is opened or
 * looked up.
 */
#include "host/CommandLine.h"

#include "host/RenderError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace merlow::render
{

namespace
{

// One place for the exit code and the hint at the end of the message. Being noreturn, it lets the
// parsers below end in a call to it without a return value.
[[noreturn]] void failUsage(const std::string& message)
{
    throw CRenderError(kExitUsage, message + " (see merlow-render --help)");
}

// Splits at the first '=', so a value may contain more of them, but a name cannot. "0=+3" gives
// the name "0" and the value "+3"; "=3" and "Release=" are refused. Whether the name or index
// exists is not checked here.
ParameterSetting parseSetting(const std::string& option, const std::string& text, bool normalised)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        failUsage(option + " wants NAME=VALUE or INDEX=VALUE, not '" + text + "'");
    return {text.substr(0, equals), text.substr(equals + 1), normalised};
}

// Base 10 is fixed, so "0512" is 512 and not octal. The whole text must be used up, which refuses
// "512x" and "64.5".
int parseBlockSize(const std::string& text)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look wrong.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < kMinBlockSize || value > kMaxBlockSize)
        failUsage("--block wants a whole number of frames from " + std::to_string(kMinBlockSize) + " to " +
                  std::to_string(kMaxBlockSize) + ", not '" + text + "'");
    // The range was checked while the value was still a long, so nothing is lost in the narrowing.
    return static_cast<int>(value);
}

// Matches the exact text only: "24-bit" or "Float" is refused.
SampleFormat parseSampleFormat(const std::string& text)
{
    if (text == "float")
        return SampleFormat::float32;
    if (text == "24")
        return SampleFormat::pcm24;
    if (text == "16")
        return SampleFormat::pcm16;
    failUsage("--format is float, 24 or 16, not '" + text + "'");
}

// Takes the option's name so that the message shows the spelling the user typed, -j or --jobs. The
// number is checked as in parseBlockSize: 0, signs that make it negative and trailing text are
// refused.
int parseJobs(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > kMostJobs)
        failUsage(option + " wants a number of files from 1 to " + std::to_string(kMostJobs) + ", not '" +
                  text + "'");
    return static_cast<int>(value);
}

// Both limits are inclusive. The unit may follow directly or after one space, in exactly this
// case: with the unit LUFS, "-14", "-14LUFS" and "-14 LUFS" all give -14, while "-14 lufs" and
// "-14 dB" are refused.
double parseLevel(const std::string& option, const std::string& text, double lowest, double highest,
                  const char* unit)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    const std::string rest = end != nullptr ? std::string(end) : std::string();
    const bool unitOnly = rest.empty() || rest == unit || rest == std::string(" ") + unit;
    // When strtod finds no number, end stays at the start of the text. The isfinite test is needed
    // for "nan", which would pass both range comparisons since each is false for it.
    if (text.empty() || end == text.c_str() || !unitOnly || !std::isfinite(value) || value < lowest ||
        value > highest)
    {
        char range[64];
        std::snprintf(range, sizeof range, "from %g to %g %s", lowest, highest, unit);
        failUsage(option + " wants a level " + range + ", not '" + text + "'");
    }
    return value;
}

// Accepts any case and one leading dot, so ".FLAC" gives "flac". The result becomes the output's
// extension in plannedFiles, which is why "aif" is kept as typed and not turned into "aiff".
std::string parseOutputType(const std::string& text)
{
    std::string type = text;
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char outside ASCII can have.
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!type.empty() && type[0] == '.')
        type.erase(0, 1);
    if (type == "wav" || type == "aiff" || type == "aif" || type == "flac")
        return type;
    failUsage("--output-type is wav, aiff or flac, not '" + text + "'");
}

// Drops trailing slashes before looking for the last one, so "takes/" gives "takes" and
// "a/b/in.wav" gives "in.wav". A path without a slash is returned whole.
std::string fileNameOf(const std::string& path)
{
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

// Makes one pass from left to right, in which each value is checked as it is met, then checks what
// belongs together. A repeated option overwrites its earlier value, except the two --set forms,
// which add to a list.
RenderOptions parseCommandLine(int argc, const char* const* argv)
{
    RenderOptions options;
    std::vector<std::string> positional;
    // Remembers that the option itself was given, for the check after the loop; testing it inside
    // the loop would refuse a ceiling named before its target.
    bool ceilingGiven = false;

    using Flag = std::function<void()>;
    using Valued = std::function<void(const std::string&)>;
    // The functions in both tables hold references to locals of this call, so the tables must not
    // outlive it.
    const std::map<std::string, Flag> flags = {
        {"--help", [&] { options.showHelp = true; }},
        {"-h", [&] { options.showHelp = true; }},
        {"--version", [&] { options.showVersion = true; }},
        {"--list", [&] { options.listParameters = true; }},
        {"--keep-latency", [&] { options.keepLatency = true; }},
        {"--quiet", [&] { options.quiet = true; }},
        {"-q", [&] { options.quiet = true; }},
    };
    // Both --set forms append to the same list, which keeps their order on the command line even
    // when they are mixed. A new option that takes a value needs an entry here; the loop below
    // finds it by name.
    const std::map<std::string, Valued> valued = {
        {"--plugin", [&](const std::string& v) { options.pluginPath = v; }},
        {"--block", [&](const std::string& v) { options.blockSize = parseBlockSize(v); }},
        {"--format", [&](const std::string& v) { options.sampleFormat = parseSampleFormat(v); }},
        {"--set", [&](const std::string& v) { options.settings.push_back(parseSetting("--set", v, false)); }},
        {"--set-normalised", [&](const std::string& v)
         { options.settings.push_back(parseSetting("--set-normalised", v, true)); }},
        {"--preset", [&](const std::string& v) { options.presetIn = v; }},
        {"--save-preset", [&](const std::string& v) { options.presetOut = v; }},
        {"--state-in", [&](const std::string& v) { options.stateIn = v; }},
        {"--state-out", [&](const std::string& v) { options.stateOut = v; }},
        {"--screenshot", [&](const std::string& v) { options.screenshot = v; }},
        {"--output-dir", [&](const std::string& v) { options.outputDir = v; }},
        {"--output-type", [&](const std::string& v) { options.outputType = parseOutputType(v); }},
        {"--jobs", [&](const std::string& v) { options.jobs = parseJobs("--jobs", v); }},
        {"-j", [&](const std::string& v) { options.jobs = parseJobs("-j", v); }},
        {"--report-json", [&](const std::string& v) { options.reportJson = v; }},
        {"--target-lufs",
         [&](const std::string& v) {
             options.targetLufs =
                 parseLevel("--target-lufs", v, kLowestTargetLufs, kHighestTargetLufs, "LUFS");
         }},
        {"--ceiling-dbtp",
         [&](const std::string& v)
         {
             options.ceilingDbtp =
                 parseLevel("--ceiling-dbtp", v, kLowestCeilingDbtp, kHighestCeilingDbtp, "dBTP");
             ceilingGiven = true;
         }},
        {"--screenshot-size",
         [&](const std::string& v)
         {
             if (v != "100" && v != "200")
                 failUsage("--screenshot-size takes 100 or 200 (percent), not '" + v + "'");
             // The text is one of two known numbers by now, so stoi cannot throw.
             options.screenshotScale = std::stoi(v);
         }},
    };

    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // A lone "-" and an empty argument count as file names. After "--" everything does, so an
        // input called "-take.wav" can be named.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-")
        {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        // -j4 as make takes it.
        if (argument.size() > 2 && argument.compare(0, 2, "-j") == 0 && argument[2] != '-')
        {
            // "-j8" passes "8" on, and "-jx" fails as a bad number instead of an unknown option. A
            // bare "-j" is too short for this branch and takes the next argument through the
            // table.
            options.jobs = parseJobs("-j", argument.substr(2));
            continue;
        }
        // Only the first '=' separates the option from its value: "--set=Release=120 ms" runs
        // --set with "Release=120 ms", which parseSetting splits again. Without an '=' the
        // position is npos and substr returns the whole argument.
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (const auto flag = flags.find(name); flag != flags.end())
        {
            if (equals != std::string::npos)
                failUsage(name + " takes no value");
            flag->second();
            continue;
        }
        // A value in the next argument is taken whatever it starts with, which is what lets
        // "--target-lufs -14" and "--report-json -" work. The increment of i keeps the loop from
        // reading that value again as an option.
        const auto option = valued.find(name);
        if (option == valued.end())
            failUsage("unknown option '" + name + "'");
        if (equals != std::string::npos)
            option->second(argument.substr(equals + 1));
        else if (i + 1 < argc)
            option->second(argv[++i]);
        else
            failUsage(name + " needs a value");
    }

    // Returns ahead of the checks below, so help and version need no file names. A malformed or
    // unknown option has already thrown by this point, even next to --help.
    if (options.showHelp || options.showVersion)
        return options;
    if (ceilingGiven && !options.targetLufs)
        failUsage("--ceiling-dbtp goes with --target-lufs");
    // Listing needs no files, so it returns before the file names are required. Options that would
    // produce a file or measure loudness are refused instead of being silently ignored.
    if (options.listParameters)
    {
        if (!positional.empty())
            failUsage("--list renders nothing: leave out INPUT and OUTPUT");
        if (!options.presetOut.empty() || !options.stateOut.empty() || !options.screenshot.empty() ||
            !options.reportJson.empty() || !options.outputDir.empty() || options.targetLufs)
            failUsage("--list renders nothing, so it saves no state, writes no report or picture and takes "
                      "no loudness target");
        return options;
    }
    // A scale of 0 stands for not given; the option itself can set only 100 or 200.
    if (options.screenshotScale != 0 && options.screenshot.empty())
        failUsage("--screenshot-size sizes the picture of --screenshot, which is not given");
    // Without a folder there must be exactly two names, read as INPUT then OUTPUT. From here on an
    // empty outputDir marks this single-file form, and plannedFiles relies on it.
    if (options.outputDir.empty())
    {
        if (!options.outputType.empty())
            failUsage("--output-type goes with --output-dir (OUTPUT's extension picks its type)");
        if (positional.size() != 2)
            failUsage(positional.size() < 2
                          ? "INPUT and OUTPUT files are needed"
                          : "too many file names (several INPUT files need --output-dir DIR)");
        options.inputs = {positional[0]};
        options.output = positional[1];
        return options;
    }
    if (positional.empty())
        failUsage("--output-dir needs INPUT files");
    // Each of these options names one file, which every input would write in turn. A single input
    // with --output-dir may still use them.
    if (positional.size() > 1 &&
        (!options.presetOut.empty() || !options.stateOut.empty() || !options.screenshot.empty()))
        failUsage(
            "--save-preset, --state-out and --screenshot are for one file: render that file on its own");
    // With a folder all names are inputs and output stays unset; plannedFiles derives the names
    // instead.
    options.inputs = positional;
    return options;
}

// Needs options with at least one input, as parseCommandLine leaves them when it returns neither
// for help, version nor --list, because front() has no meaning on an empty list. The jobs keep the
// order of the inputs.
std::vector<FileJob> plannedFiles(const RenderOptions& options)
{
    if (options.outputDir.empty())
        return {FileJob{options.inputs.front(), options.output}};
    std::vector<FileJob> jobs;
    std::map<std::string, std::string> written; // output -> the input written there
    for (const std::string& input : options.inputs)
    {
        std::string name = fileNameOf(input);
        if (!options.outputType.empty())
        {
            // Only the last extension is replaced: with the type flac, "take.1.wav" becomes
            // "take.1.flac". A name without a dot, or with just a leading one, gets the type
            // added, so ".take" becomes ".take.flac".
            const auto dot = name.find_last_of('.');
            name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "." +
                   options.outputType;
        }
        std::string folder = options.outputDir;
        // Trailing slashes go so that "out" and "out/" give the same path, but the root keeps its
        // one. The line that joins the parts then treats "/" as empty, which gives "/in.wav" and
        // not "//in.wav".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::string output = (folder == "/" ? "" : folder) + "/" + name;
        // Inputs from different folders can share a name: "a/x.wav" and "b/x.wav" both lead to
        // "out/x.wav". So can "x.wav" and "x.aiff" once --output-type gives them one extension, or
        // an input named twice. All names are compared before the list is returned, so a clash
        // yields no jobs at all.
        if (const auto clash = written.find(output); clash != written.end())
            failUsage("'" + clash->second + "' and '" + input + "' would both be written to '" + output +
                      "'");
        written[output] = input;
        jobs.push_back({input, output});
    }
    return jobs;
}

std::string versionText()
{
    return std::string("merlow-render ") + MERLOW_RENDER_VERSION + "\n";
}

// The default plug-in path is passed in because it is known only at run time; it is set between
// two raw literals, in the middle of the Plug-in section.
std::string helpText(const std::string& defaultPlugin)
{
    // Line breaks and spaces inside a raw literal are printed as they stand, and a closing
    // parenthesis followed directly by a double quote would end it. Ranges and defaults are
    // written out as plain text, not taken from the constants the parsers use, so a change to
    // kMaxBlockSize, for example, has to be made here as well. The same holds for a new option or
    // exit code.
    return R"(Usage: merlow-render [options] INPUT OUTPUT
       merlow-render [options] --output-dir DIR INPUT...
       merlow-render [--plugin LIB] [state options] --list

Renders audio files offline through a VST 2.4 effect plug-in, driving it as a DAW does,
and prints a short report: sample and true peaks, loudness and loudness range, gain
reduction and speed. INPUT and OUTPUT are WAV, AIFF or FLAC files (the output's extension
picks its type), mono or stereo; the sample rate is the input's. Tags, the BWF description
and time reference, and cue points are copied to the output. Every output is written
under a temporary name and appears only when it is complete.

Plug-in:
  --plugin LIB            the VST 2.4 library to load
                            merlow-render --plugin ~/vst/Other.so in.wav out.wav
                          Without it: )" +
           defaultPlugin + R"(
                          (lib/vst/MerlowLimiter.so beside the bin folder of this program)
  --list                  print every parameter: index, name, display text, unit
                            merlow-render --list
                            merlow-render --preset Loud --list

Parameters (applied in the order given, after --state-in and --preset):
  --set NAME=VALUE        set a parameter in its own display units, as the plug-in shows it;
  --set INDEX=VALUE       names are matched in any case, the unit may follow the number
                            merlow-render --set "Input Gain=+6" --set "Release=120 ms" in.wav out.wav
                            merlow-render --set "Dither Mode=16" --set "Dither Type=Type 2" in.wav out.wav
                            merlow-render --set 0=+3 in.wav out.wav
  --set-normalised NAME=V set a parameter to the normalised host value V, 0 to 1
                            merlow-render --set-normalised "Soft Knee=0.25" in.wav out.wav

Loudness:
  --target-lufs L         find the Input Gain (and, where the ceiling needs it, a lower Output
                          Gain) for which the output's integrated loudness is L LUFS, within
                          0.1 LU, with its true peak at or below the ceiling; it takes a few
                          passes over the file, and prints the gains it chose (--save-preset
                          keeps them)
                            merlow-render --target-lufs -14 in.wav out.wav
                            merlow-render --target-lufs -16 --save-preset podcast.vpt talk.wav out.wav
  --ceiling-dbtp C        the highest true peak --target-lufs may leave, in dBTP (default -1.0)

State:
  --preset NAME           load a preset into the current program before rendering: NAME (no
                          .vpt) is looked up in your preset library, the folder the editor's
                          preset bar shows, then in the factory presets installed with the
                          plug-in (share/merlow/presets); otherwise NAME is the path of a file
                            merlow-render --preset Loud in.wav out.wav
                            merlow-render --preset ~/presets/club.vpt in.wav out.wav
  --save-preset FILE.vpt  save the current program as a preset file after rendering
                            merlow-render --set "Input Gain=+4" --save-preset loud.vpt in.wav out.wav
  --state-in FILE         restore the plug-in's whole state (its bank chunk) before rendering
  --state-out FILE        save the plug-in's whole state after rendering
                            merlow-render --state-out job.state in.wav out.wav
                            merlow-render --state-in job.state next.wav next-out.wav

Several files:
  --output-dir DIR        render every INPUT into DIR under its own file name (DIR is made
                          when it is missing); a line per file and a summary are printed, and
                          a file that fails does not stop the others
                            merlow-render --output-dir mastered *.wav
  --output-type TYPE      with --output-dir: write wav, aiff or flac files
                            merlow-render --output-dir flac --output-type flac --format 24 *.wav
  -j N, --jobs N          render N files at once, each through its own plug-in instance
                          (default: one per processor core)

Reports:
  --report-json FILE      write a JSON report: an array with one object per INPUT, holding
                          the input's and the output's levels, the largest gain reduction,
                          the latency and the speed; FILE - is standard output, which then
                          carries the JSON alone
                            merlow-render --report-json report.json --output-dir out *.flac
  --quiet, -q             print no report (warnings and errors still go to stderr)

Rendering:
  --block N               frames per processing call, 1 to 8192 (default 512)
                            merlow-render --block 64 in.wav out.wav
  --format F              output sample format: float, 24 or 16 (default: the input's)
                            merlow-render --format 24 in.wav out.flac
  --keep-latency          keep the plug-in's delay: the output starts with the latency and is
                          that much longer; by default it is trimmed, so the output lines up
                          with the input sample for sample and has the same length
                            merlow-render --keep-latency in.wav out.wav
  --screenshot FILE.png   after the last block, write a picture of the plug-in's editor, its
                          meters as they stood at the end of the render
                            merlow-render --screenshot editor.png in.wav out.wav
  --screenshot-size P     the editor's size in the picture: 100 or 200 (percent; default: the
                          size chosen in the editor's options menu)
                            merlow-render --screenshot big.png --screenshot-size 200 in.wav out.wav
  --help, -h              print this text
  --version               print the version

A progress bar is drawn on stderr when it is a terminal and the render lasts more than a
moment. Options also take the form --option=VALUE. Warnings go to stderr and the render
goes on: an input shorter than its header says, 16-bit output from deeper material without
dither, dither to 16 bits written to a deeper file, samples clipped in an integer output,
tags the output's type cannot hold.

Exit codes:
  0  rendered (or listed)
  1  wrong command line, unknown parameter or value outside its range
  2  an audio, preset or state file cannot be read or written, or OUTPUT is INPUT
  3  the library cannot be loaded, is not a VST 2.4 plug-in, or refused a request
  4  the editor picture could not be made (the audio output was still written)
  5  an input is truncated: it holds fewer frames than its header says (what it holds
     was rendered and written)
  6  --target-lufs cannot reach its loudness under the ceiling (the nearest was written)
  130 interrupted
  With several files, the code is that of the first file, in the order named, that did
  not end with 0.
)";
}

} // namespace merlow::render
