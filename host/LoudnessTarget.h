// The search behind --target-lufs: the Input Gain (and, where the ceiling needs it, a lower Output Gain)
// for which a whole render comes out at the wanted integrated loudness with its true peak at or below the
// ceiling. Each step renders the whole file and measures it; the limiter makes loudness a bending but
// rising function of the Input Gain, and the Output Gain after it moves loudness and true peak alike, so a
// secant search kept inside a bracket settles in a few passes.
#pragma once

#include <functional>
#include <string>

namespace merlow::render
{

struct TargetGains
{
    double inputDb = 0.0;
    double outputDb = 0.0;
};

struct PassFigures
{
    double loudnessLufs = 0.0; // integrated; -inf or NaN when it cannot be measured
    double truePeakDbtp = 0.0;
};

struct TargetRequest
{
    double loudnessLufs = -14.0;
    double ceilingDbtp = -1.0;
    double inputMinDb = -18.0, inputMaxDb = 18.0;
    double outputMinDb = -18.0;
    double outputMaxDb = 0.0; // the Output Gain as set: the search only lowers it
    double startInputDb = 0.0;
};

struct TargetOutcome
{
    TargetGains gains;   // those of the last pass, whose output is the result
    PassFigures figures; // measured in the last pass
    int passes = 0;
    bool reached = false; // loudness within kTargetTolerance and true peak at or below the ceiling
    std::string failure;  // why not, in words, when not reached
};

// The loudness a search aims at and the most it accepts off it, in LU.
constexpr double kTargetAim = 0.05;
constexpr double kTargetTolerance = 0.1;
constexpr int kMostTargetPasses = 12;

// pass renders the whole file at the gains it is given, may round them to what the plug-in can be set to
// (and then writes back what it set), and returns what it measured. The last call made is the outcome's.
TargetOutcome searchLoudnessTarget(const TargetRequest& request,
                                   const std::function<PassFigures(TargetGains&)>& pass);

} // namespace merlow::render
