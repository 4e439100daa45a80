/*
 * Turns the render reports into one indented JSON text. formatJsonReport builds an object per
 * report through fileObject, which hands the level figures to levels and single measurements to
 * number. A measurement that is missing or not finite becomes null and keeps its key, while error,
 * target and failure appear only when they apply.
 */
#include "host/JsonReport.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace merlow::render
{

namespace
{

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so the -inf peak of a silent file comes out as null.
Json number(double value)
{
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json levels(bool measured, const LevelFigures& figures)
{
    if (!measured)
        return nullptr;
    return Json{{"sample_peak_dbfs", number(figures.samplePeakDb)},
                {"true_peak_dbtp", number(figures.truePeakDb)},
                {"integrated_lufs", number(figures.loudnessLufs)},
                {"loudness_range_lu", number(figures.loudnessRangeLu)},
                {"short_term_max_lufs", number(figures.shortTermMaxLufs)}};
}

Json fileObject(const RenderReport& report)
{
    const RenderStats& stats = report.stats;
    // The ordered Json type keeps keys in insertion order, so moving an assignment below also
    // moves its key in the output.
    Json object{{"input", report.input},
                {"output", report.output},
                {"status", report.written ? "rendered" : "failed"},
                {"exit_code", report.exitCode}};
    if (!report.error.empty())
        object["error"] = report.error;
    object["warnings"] = report.warnings;
    object["plugin"] = report.plugin;
    object["input_format"] = report.inputFormat;
    object["output_format"] = report.outputFormat;
    object["channels"] = report.channels;
    object["sample_rate"] = report.sampleRate;
    object["input_frames"] = stats.inputFrames;
    object["output_frames"] = stats.outputFrames;
    object["input_truncated"] = report.truncated;
    // A failed file gets null here even if its levels were measured.
    object["input_level"] = levels(report.written && report.inputMeasured, report.inputLevels);
    object["output_level"] = levels(report.written && report.outputMeasured, report.outputLevels);
    // A negative figure is raised to 0, so -0.2 is reported as 0, while null is kept for unknown.
    object["largest_gain_reduction_db"] = report.written && stats.gainReductionKnown
                                              ? number(std::max(0.0, stats.largestGainReductionDb))
                                              : nullptr;
    object["latency_samples"] = stats.latency;
    const double audioSeconds =
        report.sampleRate > 0 ? static_cast<double>(stats.inputFrames) / report.sampleRate : 0.0;
    // Audio seconds divided by stats.seconds: 960,000 frames at 48,000 Hz are 20 s, and with 0.5
    // in stats.seconds the factor is 40. Both must be above zero, which keeps the division
    // defined.
    object["realtime_factor"] = report.written && stats.seconds > 0.0 && audioSeconds > 0.0
                                    ? number(audioSeconds / stats.seconds)
                                    : nullptr;
    object["clipped_samples"] = stats.clippedSamples;
    if (report.target)
    {
        const TargetReport& target = *report.target;
        Json described{{"integrated_lufs", target.loudnessLufs},
                       {"ceiling_dbtp", target.ceilingDbtp},
                       {"reached", target.reached},
                       {"input_gain_db", target.inputGainDb},
                       {"output_gain_db", target.outputGainDb},
                       {"passes", target.passes}};
        if (!target.reached)
            described["failure"] = target.failure;
        object["target"] = described;
    }
    object["also_written"] = report.alsoWritten;
    return object;
}

} // namespace

std::string formatJsonReport(const std::vector<RenderReport>& reports)
{
    // Starting from an explicit array makes an empty list print as [] and not as null.
    Json array = Json::array();
    for (const RenderReport& report : reports)
        array.push_back(fileObject(report));
    // File names are bytes; those that are not UTF-8 are shown with replacement characters.
    return array.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace merlow::render
