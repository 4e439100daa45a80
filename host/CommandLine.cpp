#include "host/CommandLine.h"

#include "host/RenderError.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace merlow::render
{

namespace
{

[[noreturn]] void failUsage(const std::string& message)
{
    throw CRenderError(kExitUsage, message + " (see merlow-render --help)");
}

ParameterSetting parseSetting(const std::string& option, const std::string& text, bool normalised)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        failUsage(option + " wants NAME=VALUE or INDEX=VALUE, not '" + text + "'");
    return {text.substr(0, equals), text.substr(equals + 1), normalised};
}

int parseBlockSize(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < kMinBlockSize || value > kMaxBlockSize)
        failUsage("--block wants a whole number of frames from " + std::to_string(kMinBlockSize) + " to " +
                  std::to_string(kMaxBlockSize) + ", not '" + text + "'");
    return static_cast<int>(value);
}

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

} // namespace

RenderOptions parseCommandLine(int argc, const char* const* argv)
{
    RenderOptions options;
    std::vector<std::string> positional;

    using Flag = std::function<void()>;
    using Valued = std::function<void(const std::string&)>;
    const std::map<std::string, Flag> flags = {
        {"--help", [&] { options.showHelp = true; }},
        {"-h", [&] { options.showHelp = true; }},
        {"--list", [&] { options.listParameters = true; }},
        {"--keep-latency", [&] { options.keepLatency = true; }},
        {"--quiet", [&] { options.quiet = true; }},
        {"-q", [&] { options.quiet = true; }},
    };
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
        {"--screenshot-size",
         [&](const std::string& v)
         {
             if (v != "100" && v != "200")
                 failUsage("--screenshot-size takes 100 or 200 (percent), not '" + v + "'");
             options.screenshotScale = std::stoi(v);
         }},
    };

    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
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
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (const auto flag = flags.find(name); flag != flags.end())
        {
            if (equals != std::string::npos)
                failUsage(name + " takes no value");
            flag->second();
            continue;
        }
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

    if (options.showHelp)
        return options;
    if (options.listParameters)
    {
        if (!positional.empty())
            failUsage("--list takes no INPUT or OUTPUT");
        if (!options.presetOut.empty() || !options.stateOut.empty() || !options.screenshot.empty())
            failUsage("--list renders nothing, so it saves no state and takes no screenshot");
        return options;
    }
    if (options.screenshotScale != 0 && options.screenshot.empty())
        failUsage("--screenshot-size sizes the picture of --screenshot, which is not given");
    if (positional.size() != 2)
        failUsage(positional.size() < 2 ? "INPUT and OUTPUT files are needed" : "too many file names");
    options.input = positional[0];
    options.output = positional[1];
    return options;
}

std::string helpText(const std::string& defaultPlugin)
{
    return R"(Usage: merlow-render [options] INPUT OUTPUT
       merlow-render [--plugin LIB] [state options] --list

Renders an audio file offline through a VST 2.4 effect plug-in, driving it as a DAW does,
and prints a short report: sample and true peaks, loudness, gain reduction and speed.
INPUT and OUTPUT are WAV, AIFF or FLAC files (the output's extension picks its type),
mono or stereo; the sample rate is the input's. The output is written under a temporary
name and appears only when it is complete.

Plug-in
  --plugin LIB            the VST 2.4 library to load
                            merlow-render --plugin ~/vst/Other.so in.wav out.wav
                          Without it: )" +
           defaultPlugin + R"(
                          (lib/vst/MerlowLimiter.so beside the bin folder of this program)
  --list                  print every parameter: index, name, display text, unit
                            merlow-render --list
                            merlow-render --preset loud.vpt --list

Parameters (applied in the order given, after --state-in and --preset)
  --set NAME=VALUE        set a parameter in its own display units, as the plug-in shows it;
  --set INDEX=VALUE       names are matched in any case, the unit may follow the number
                            merlow-render --set "Input Gain=+6" --set "Release=120 ms" in.wav out.wav
                            merlow-render --set "Dither Mode=16" --set "Dither Type=Type 2" in.wav out.wav
                            merlow-render --set 0=+3 in.wav out.wav
  --set-normalised NAME=V set a parameter to the normalised host value V, 0 to 1
                            merlow-render --set-normalised "Soft Knee=0.25" in.wav out.wav

State
  --preset FILE.vpt       load a preset file into the current program before rendering
                            merlow-render --preset mastering.vpt in.wav out.wav
  --save-preset FILE.vpt  save the current program as a preset file after rendering
                            merlow-render --set "Input Gain=+4" --save-preset loud.vpt in.wav out.wav
  --state-in FILE         restore the plug-in's whole state (its bank chunk) before rendering
  --state-out FILE        save the plug-in's whole state after rendering
                            merlow-render --state-out job.state in.wav out.wav
                            merlow-render --state-in job.state next.wav next-out.wav

Rendering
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
  --quiet, -q             print no report (errors still go to stderr)
  --help, -h              print this text

A progress bar is drawn on stderr when it is a terminal and the file is longer than
a few seconds. Options also take the form --option=VALUE.

Exit codes
  0  rendered (or listed)
  1  wrong command line, unknown parameter or value outside its range
  2  an audio, preset or state file cannot be read or written, or OUTPUT is INPUT
  3  the library cannot be loaded, is not a VST 2.4 plug-in, or refused a request
  4  the editor picture could not be made (the audio output was still written)
  130 interrupted
)";
}

} // namespace merlow::render
