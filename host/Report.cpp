#include "host/Report.h"

#include <algorithm>
#include <cmath>

namespace merlow::render
{

namespace
{

constexpr int kLabelWidth = 18;

std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string decibels(double value)
{
    if (std::isnan(value))
        return "n/a";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "+inf";
    return printed("%+.2f", value);
}

std::string padded(const std::string& text, size_t width, bool right)
{
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

std::string labelled(const std::string& label, const std::string& text)
{
    return padded(label, kLabelWidth, false) + text + "\n";
}

std::string duration(int64_t frames, int sampleRate)
{
    return sampleRate > 0 ? printed("%.2f s", static_cast<double>(frames) / sampleRate) : "?";
}

std::string levelRow(const std::string& label, double in, double out, const char* unit)
{
    return padded(label, kLabelWidth, false) + padded(decibels(in), 8, true) +
           padded(decibels(out), 10, true) + "  " + unit + "\n";
}

} // namespace

std::string formatReport(const RenderReport& report)
{
    const RenderStats& stats = report.stats;
    std::string text = labelled("Plug-in", report.plugin);
    text += labelled("Input", report.input + "  (" + report.inputFormat + ", " +
                                  (report.channels == 1 ? "mono" : "stereo") + ", " +
                                  std::to_string(report.sampleRate) + " Hz, " +
                                  duration(stats.inputFrames, report.sampleRate) + ")");
    text += labelled("Output", report.output + "  (" + report.outputFormat + ", " +
                                   duration(stats.outputFrames, report.sampleRate) + ")");
    for (const std::string& file : report.alsoWritten)
        text += labelled("Also written", file);
    text += '\n';
    text += padded("", kLabelWidth, false) + padded("Input", 8, true) + padded("Output", 10, true) + "\n";
    text +=
        levelRow("Sample peak", report.inputLevels.samplePeakDb, report.outputLevels.samplePeakDb, "dBFS");
    text += levelRow("True peak", report.inputLevels.truePeakDb, report.outputLevels.truePeakDb, "dBTP");
    text += levelRow("Loudness", report.inputLevels.loudnessLufs, report.outputLevels.loudnessLufs, "LUFS");
    text += "\n";
    text += labelled("Gain reduction",
                     stats.gainReductionKnown
                         ? printed("%.2f dB (largest)", std::max(0.0, stats.largestGainReductionDb))
                         : "n/a (the plug-in has no gain-reduction read-out)");
    std::string latency = std::to_string(stats.latency) + (stats.latency == 1 ? " sample" : " samples");
    if (report.sampleRate > 0)
        latency += printed(" (%.2f ms)", 1000.0 * stats.latency / report.sampleRate);
    if (stats.latency > 0)
        latency += report.keepLatency ? ", kept in the output" : ", trimmed";
    text += labelled("Latency", latency);
    const double audioSeconds =
        report.sampleRate > 0 ? static_cast<double>(stats.inputFrames) / report.sampleRate : 0;
    text += labelled("Realtime factor", stats.seconds > 0.0 && audioSeconds > 0.0
                                            ? printed("%.1fx", audioSeconds / stats.seconds)
                                            : "n/a");
    return text;
}

void CProgressBar::update(double done)
{
    if (!enabled)
        return;
    const int percent = static_cast<int>(std::clamp(done, 0.0, 1.0) * 100.0);
    if (percent == shownPercent)
        return;
    shownPercent = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::fprintf(stream, "\rrendering [%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), percent);
    std::fflush(stream);
}

void CProgressBar::finish()
{
    if (!enabled || shownPercent < 0)
        return;
    std::fprintf(stream, "\r%60s\r", "");
    std::fflush(stream);
    shownPercent = -1;
}

} // namespace merlow::render
