#include "host/LoudnessTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace merlow::render
{

namespace
{

// Aim this far under the ceiling, so that rounding the Output Gain to what the plug-in shows cannot lift
// the true peak over it.
constexpr double kCeilingMargin = 0.02;
// Steps smaller than this (dB) change nothing a plug-in can be set to.
constexpr double kSmallestStep = 1e-4;
// Output Gains closer than this (dB) tell nothing about how the true peak follows them.
constexpr double kSameOutput = 0.05;
// An Output Gain this close (dB) to what the ceiling needs makes the loudness of a pass a sound guide.
constexpr double kSettledOutput = 0.5;
// A true peak that follows the Output Gain this closely (dB per dB) follows it one to one.
constexpr double kLinearSlack = 0.05;

std::string lufs(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f LUFS", value);
    return text;
}

struct Tried
{
    TargetGains gains;
    PassFigures figures;
};

bool sameGains(const TargetGains& a, const TargetGains& b)
{
    return std::fabs(a.inputDb - b.inputDb) < kSmallestStep &&
           std::fabs(a.outputDb - b.outputDb) < kSmallestStep;
}

class CSearch
{
  public:
    CSearch(const TargetRequest& aRequest, const std::function<PassFigures(TargetGains&)>& aPass)
        : request(aRequest), pass(aPass)
    {
        tried.reserve(kMostTargetPasses + 2); // references to the last pass stay valid
    }

    TargetOutcome run()
    {
        TargetGains gains{std::clamp(request.startInputDb, request.inputMinDb, request.inputMaxDb),
                          request.outputMaxDb};
        while (outcome.passes < kMostTargetPasses)
        {
            const Tried& here = render(gains);
            if (std::any_of(tried.begin(), tried.end() - 1,
                            [&](const Tried& t) { return sameGains(t.gains, here.gains); }))
                break; // rounded onto a setting already tried: nothing finer to be had
            const PassFigures& f = here.figures;
            if (!std::isfinite(f.loudnessLufs) || std::isnan(f.truePeakDbtp))
                return fail(
                    "the output's loudness cannot be measured (silence, or less than 0.4 s of audio)");
            if (f.truePeakDbtp <= request.ceilingDbtp &&
                std::fabs(f.loudnessLufs - request.loudnessLufs) <= kTargetAim)
                return succeed();
            const std::optional<TargetGains> next = nextGains(here);
            if (!next)
                return outcome;
            if (sameGains(*next, here.gains))
                break;
            gains = *next;
        }
        return settleOnBest();
    }

  private:
    const Tried& render(TargetGains gains)
    {
        const PassFigures figures = pass(gains);
        ++outcome.passes;
        tried.push_back({gains, figures});
        outcome.gains = gains;
        outcome.figures = figures;
        return tried.back();
    }

    TargetOutcome succeed()
    {
        outcome.reached = true;
        outcome.failure.clear();
        return outcome;
    }

    TargetOutcome fail(const std::string& why)
    {
        outcome.reached = false;
        outcome.failure = why;
        return outcome;
    }

    // How the true peak follows the Output Gain: one to one where the Output Gain is the last stage, less
    // where a stage after it holds peaks (Auto Comp). Learnt from two passes at the same Input Gain; the
    // true peak of limited material moves unevenly with the Input Gain, so other pairs tell nothing.
    void learnTruePeakSlope(const Tried& here)
    {
        for (auto it = tried.rbegin() + 1; it != tried.rend(); ++it)
            if (std::fabs(it->gains.inputDb - here.gains.inputDb) < kSmallestStep &&
                std::fabs(it->gains.outputDb - here.gains.outputDb) > kSameOutput)
            {
                truePeakSlope = std::clamp((here.figures.truePeakDbtp - it->figures.truePeakDbtp) /
                                               (here.gains.outputDb - it->gains.outputDb),
                                           0.1, 1.5);
                slopeLearnt = true;
                return;
            }
    }

    // The Output Gain this pass shows the ceiling needs.
    double neededOutput(const Tried& t) const
    {
        const double needed =
            t.gains.outputDb +
            ((request.ceilingDbtp - kCeilingMargin) - t.figures.truePeakDbtp) / truePeakSlope;
        return std::clamp(std::min(needed, request.outputMaxDb), request.outputMinDb, request.outputMaxDb);
    }

    // The gains for the next pass; none when the last pass already is the answer (out of reach).
    std::optional<TargetGains> nextGains(const Tried& here)
    {
        const double target = request.loudnessLufs;
        learnTruePeakSlope(here);
        const double output = neededOutput(here);
        // While it is not known that the true peak follows the Output Gain one to one (or known that it does
        // not), an Output Gain that must move far is settled first at this Input Gain.
        const bool linear = slopeLearnt && std::fabs(truePeakSlope - 1.0) < kLinearSlack;
        if (!linear && std::fabs(output - here.gains.outputDb) > kSettledOutput)
            return TargetGains{here.gains.inputDb, output};
        // The loudness this Input Gain reaches with the Output Gain the ceiling needs.
        const double reachable = here.figures.loudnessLufs + (output - here.gains.outputDb);
        if (reachable < target)
            below = below && below->first > here.gains.inputDb
                        ? below
                        : std::make_pair(here.gains.inputDb, reachable);
        else
            above = above && above->first < here.gains.inputDb
                        ? above
                        : std::make_pair(here.gains.inputDb, reachable);

        const bool atTop = here.gains.inputDb >= request.inputMaxDb - kSmallestStep;
        const bool atBottom = here.gains.inputDb <= request.inputMinDb + kSmallestStep;
        if (atTop && reachable < target - kTargetAim)
            return outOfReach(here, output, "the loudest it gets under the ceiling is ", reachable,
                              ", with the Input Gain at its top");
        if (atBottom && reachable > target + kTargetAim)
        {
            // Below the Input Gain's range the Output Gain goes on lowering the level.
            const double lowered = here.gains.outputDb + (target - here.figures.loudnessLufs);
            if (lowered >= request.outputMinDb - kSmallestStep || here.gains.outputDb > request.outputMinDb)
                return TargetGains{request.inputMinDb,
                                   std::max(request.outputMinDb, std::min(lowered, output))};
            return outOfReach(here, output, "the quietest it gets is ", reachable,
                              ", with both gains at their bottom");
        }

        // Within the aim with the Output Gain the ceiling needs: render exactly that.
        if (std::fabs(reachable - target) <= kTargetAim)
            return TargetGains{here.gains.inputDb, output};

        // Limited material gets louder ever more slowly, and unevenly: a secant through the bracket when
        // there is one (kept off its ends, so it cannot creep), else one through the last two passes.
        double input = 0.0;
        if (below && above && above->second > below->second)
        {
            const double fraction =
                std::clamp((target - below->second) / (above->second - below->second), 0.1, 0.9);
            input = below->first + fraction * (above->first - below->first);
        }
        else
        {
            double slope = 1.0;
            if (previous && std::fabs(here.gains.inputDb - previous->first) > kSmallestStep)
                slope = std::clamp((reachable - previous->second) / (here.gains.inputDb - previous->first),
                                   0.2, 1.5);
            input = here.gains.inputDb + (target - reachable) / slope;
            if (below && above)
                input = 0.5 * (below->first + above->first);
        }
        input = std::clamp(input, request.inputMinDb, request.inputMaxDb);
        // The true peak rises with the Input Gain too, by what the passes so far show (one to one before the
        // limiter bites); the Output Gain for the next pass allows for it.
        const double peakBeforeOutput = here.figures.truePeakDbtp - here.gains.outputDb;
        double peakPerInput = 1.0;
        if (previous && std::fabs(here.gains.inputDb - previous->first) > kSmallestStep)
            peakPerInput = std::clamp(
                (peakBeforeOutput - previousPeak) / (here.gains.inputDb - previous->first), 0.0, 1.2);
        previous = std::make_pair(here.gains.inputDb, reachable);
        previousPeak = peakBeforeOutput;
        const double predicted = output - peakPerInput * (input - here.gains.inputDb);
        return TargetGains{input, std::clamp(predicted, request.outputMinDb, request.outputMaxDb)};
    }

    std::optional<TargetGains> outOfReach(const Tried& here, double output, const std::string& what,
                                          double reachable, const std::string& where)
    {
        // The answer is written at the gains that come nearest; render them when this pass was not at them.
        if (std::fabs(output - here.gains.outputDb) > kSmallestStep && outcome.passes < kMostTargetPasses + 1)
        {
            const Tried& last = render(TargetGains{here.gains.inputDb, output});
            reachable = last.figures.loudnessLufs;
        }
        fail(what + lufs(reachable) + where);
        return std::nullopt;
    }

    // No pass hit the aim: the one under the ceiling that came nearest, rendered last.
    TargetOutcome settleOnBest()
    {
        const Tried* best = nullptr;
        for (const Tried& t : tried)
            if (t.figures.truePeakDbtp <= request.ceilingDbtp &&
                (best == nullptr || std::fabs(t.figures.loudnessLufs - request.loudnessLufs) <
                                        std::fabs(best->figures.loudnessLufs - request.loudnessLufs)))
                best = &t;
        if (best == nullptr)
            return fail("no setting it tried kept the true peak at or below the ceiling");
        const Tried chosen = *best;
        if (!sameGains(chosen.gains, tried.back().gains))
            render(chosen.gains);
        if (std::fabs(outcome.figures.loudnessLufs - request.loudnessLufs) <= kTargetTolerance &&
            outcome.figures.truePeakDbtp <= request.ceilingDbtp)
            return succeed();
        return fail("the nearest it came is " + lufs(outcome.figures.loudnessLufs));
    }

    const TargetRequest& request;
    const std::function<PassFigures(TargetGains&)>& pass;
    TargetOutcome outcome;
    std::vector<Tried> tried;
    // (Input Gain, loudness reachable there): the highest known below the target, the lowest known above
    // it, and the pass before the last, for the secant.
    std::optional<std::pair<double, double>> below, above, previous;
    double truePeakSlope = 1.0; // dB of true peak per dB of Output Gain
    bool slopeLearnt = false;
    double previousPeak = 0.0; // true peak of the pass in previous, less its Output Gain
};

} // namespace

TargetOutcome searchLoudnessTarget(const TargetRequest& request,
                                   const std::function<PassFigures(TargetGains&)>& pass)
{
    return CSearch(request, pass).run();
}

} // namespace merlow::render
