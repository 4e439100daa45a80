/*
 * Turns a finished RenderReport into text: a multi-line report, a one-line result for a batch, or
 * a batch summary, and also draws a progress bar. The formatters return strings and print nothing;
 * the bar writes to its stream itself. Small helpers beneath them turn a number into text, pad it
 * to a column and mark values that have no figure, so the larger functions just join pieces. The
 * formatters keep no state, while the bar remembers under its mutex what it last drew.
 */
#include "host/Report.h"

#include <algorithm>
#include <cmath>

namespace merlow::render
{

namespace
{

constexpr int kLabelWidth = 18;

// The format must take exactly one double, as it reaches snprintf unchecked. Text beyond 63
// characters is cut off, so long strings such as paths are joined outside it.
std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// NaN becomes "n/a" and an infinity a signed word, both tested before snprintf, whose spelling of
// them varies. Finite values always carry a sign, so 6.431 gives "+6.43".
std::string decibels(double value)
{
    if (std::isnan(value))
        return "n/a";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "+inf";
    return printed("%+.2f", value);
}

// Pads on the left when right is true. Text as wide as the column or wider comes back whole, which
// also keeps the unsigned subtraction below from wrapping around.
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

// The cast keeps the division from being an integer one: 66150 frames at 44100 Hz give "1.50 s". A
// rate of 0 gives "?" instead of a division by zero.
std::string duration(int64_t frames, int sampleRate)
{
    return sampleRate > 0 ? printed("%.2f s", static_cast<double>(frames) / sampleRate) : "?";
}

std::string levelRow(const std::string& label, double in, double out, const char* unit)
{
    return padded(label, kLabelWidth, false) + padded(decibels(in), 8, true) +
           padded(decibels(out), 10, true) + "  " + unit + "\n";
}

// A loudness range is a width, not a level, so it has no sign, and an infinity is "n/a" here where
// decibels() would print it.
std::string range(double value)
{
    return std::isfinite(value) ? printed("%.2f", value) : "n/a";
}

std::string rangeRow(const std::string& label, double in, double out)
{
    return padded(label, kLabelWidth, false) + padded(range(in), 8, true) + padded(range(out), 10, true) +
           "  LU\n";
}

std::string gains(const TargetReport& target)
{
    return printed("Input Gain %+.2f dB, ", target.inputGainDb) +
           printed("Output Gain %+.2f dB", target.outputGainDb);
}

double realtimeFactor(const RenderReport& report)
{
    const double audioSeconds =
        report.sampleRate > 0 ? static_cast<double>(report.stats.inputFrames) / report.sampleRate : 0.0;
    return report.stats.seconds > 0.0 && audioSeconds > 0.0 ? audioSeconds / report.stats.seconds : 0.0;
}

// With no reduction gainReductionDb() yields negative zero. std::max returns its first argument on
// a tie, so 0.0 must stay first or this would print "-0.00 dB".
std::string gainReduction(const RenderStats& stats)
{
    return printed("%.2f dB", std::max(0.0, stats.largestGainReductionDb));
}

} // namespace

// The gains and the pass count are printed whether or not the target was reached; the failure text
// only when it was not.
std::string describeTarget(const TargetReport& target)
{
    std::string text =
        printed("%.1f LUFS", target.loudnessLufs) + printed(" under %.1f dBTP: ", target.ceilingDbtp);
    text += target.reached ? "reached" : "not reached, " + target.failure;
    text += " (" + gains(target) + "; " + std::to_string(target.passes) +
            (target.passes == 1 ? " pass)" : " passes)");
    return text;
}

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
    text +=
        rangeRow("Loudness range", report.inputLevels.loudnessRangeLu, report.outputLevels.loudnessRangeLu);
    text += "\n";
    if (report.target)
        text += labelled("Target", describeTarget(*report.target));
    text += labelled("Gain reduction", stats.gainReductionKnown
                                           ? gainReduction(stats) + " (largest)"
                                           : "n/a (the plug-in has no gain-reduction read-out)");
    // The 1000.0 makes the sum a double one: 64 samples at 48000 Hz read "64 samples (1.33 ms)".
    // Whether it was kept or trimmed is added only for a latency above zero.
    std::string latency = std::to_string(stats.latency) + (stats.latency == 1 ? " sample" : " samples");
    if (report.sampleRate > 0)
        latency += printed(" (%.2f ms)", 1000.0 * stats.latency / report.sampleRate);
    if (stats.latency > 0)
        latency += report.keepLatency ? ", kept in the output" : ", trimmed";
    text += labelled("Latency", latency);
    const double factor = realtimeFactor(report);
    text += labelled("Realtime factor", factor > 0.0 ? printed("%.1fx", factor) : "n/a");
    return text;
}

// Each optional piece starts with a space and ends in a comma, because the realtime factor or the
// word "rendered" always follows. With nothing measured the line is just "a.wav -> b.wav:
// rendered".
std::string formatResultLine(const RenderReport& report)
{
    std::string text = report.input + " -> " + report.output + ":";
    // Appended piece by piece: one long sum of temporaries trips a false warning of GCC 12.
    if (report.outputMeasured)
    {
        text.append(" ").append(decibels(report.outputLevels.loudnessLufs)).append(" LUFS, ");
        text.append(decibels(report.outputLevels.truePeakDb)).append(" dBTP, range ");
        text.append(range(report.outputLevels.loudnessRangeLu)).append(" LU,");
    }
    if (report.stats.gainReductionKnown)
        text.append(" gain reduction ").append(gainReduction(report.stats)).append(",");
    if (report.target)
        text.append(" ")
            .append(gains(*report.target))
            .append(report.target->reached ? "," : " (target not reached),");
    const double factor = realtimeFactor(report);
    text += factor > 0.0 ? printed(" %.0fx realtime", factor) : " rendered";
    if (report.truncated)
        text += " (input truncated)";
    return text + "\n";
}

// What counts as rendered is a committed output, not a zero exit code. A written file with a
// nonzero code is counted in both rendered and warned, an unwritten one is listed as failed. Three
// files, one of each kind, give "2 of 3 files rendered", "1 with warnings" and one failed name.
std::string formatSummary(const std::vector<RenderReport>& reports, double seconds)
{
    size_t rendered = 0, warned = 0;
    std::string failed;
    for (const RenderReport& report : reports)
    {
        rendered += report.written ? 1 : 0;
        warned += report.written && report.exitCode != 0 ? 1 : 0;
        if (!report.written)
            failed += (failed.empty() ? "" : ", ") + report.input;
    }
    std::string text = std::to_string(rendered) + " of " + std::to_string(reports.size()) +
                       (reports.size() == 1 ? " file" : " files") + " rendered" +
                       printed(" in %.2f s", seconds);
    if (warned > 0)
        text += ", " + std::to_string(warned) + " with warnings";
    if (!failed.empty())
        text += "; failed: " + failed;
    return text + "\n";
}

void CProgressBar::update(double done, const std::string& label)
{
    if (!enabled)
        return;
    std::lock_guard<std::mutex> guard(lock);
    // Cut down, not rounded, so 0.999 shows 99% and 100% appears only once done reaches 1.
    const int percent = static_cast<int>(std::clamp(done, 0.0, 1.0) * 100.0);
    // Progress arrives once per block, far more often than the percentage changes, so an unchanged
    // bar is not redrawn. The initial -1 matches no percentage, which lets even 0% be drawn.
    if (percent == shownPercent && label == shownLabel)
        return;
    shownPercent = percent;
    shownLabel = label;
    constexpr int kWidth = 40;
    // Multiplied before dividing to keep integer precision: 45% fills 45 * 40 / 100 = 18 cells.
    const int filled = percent * kWidth / 100;
    std::fprintf(stream, "\r%s [%s%s] %3d%%", label.c_str(),
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), percent);
    // The bar ends without a newline, so a buffered stream could hold it back without this flush.
    std::fflush(stream);
}

// Does nothing when no bar is on screen, so an explicit call followed by the destructor's erases
// only once.
void CProgressBar::finish()
{
    if (!enabled)
        return;
    std::lock_guard<std::mutex> guard(lock);
    if (shownPercent < 0)
        return;
    // Besides the label the bar takes 48 columns: 40 cells, two brackets, two spaces and "100%".
    // Blanking 50 covers them, and the last carriage return puts the cursor back at the start.
    std::fprintf(stream, "\r%*s\r", static_cast<int>(shownLabel.size()) + 50, "");
    std::fflush(stream);
    // Marks the line as empty, so a later update() draws again even at the same percentage.
    shownPercent = -1;
}

} // namespace merlow::render
