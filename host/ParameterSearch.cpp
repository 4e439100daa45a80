/*
 * Finds the normalised value at which a parameter shows a wanted text, by trying values through
 * the probe and reading back the display. The search first samples an even grid and looks for the
 * text there; failing that, it reads the text as a number and bisects. Both routes narrow down a
 * stretch of floats that show the same thing and leave the pick to chooseWithin. The grid also
 * feeds the error messages, so it is filled before anything else.
 */
#include "host/ParameterSearch.h"

#include "host/RenderError.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace merlow::render
{

namespace
{

// Non-negative floats order like their bit patterns, so every float of 0..1 is one integer step apart and
// a bisection over the integers visits exactly the values the plug-in can be given.
constexpr uint32_t kBitsOfOne = 0x3F800000u;
// A power of two, so i / 2048 is exact in a float. A word whose whole stretch lies between two
// neighbouring points is not found.
constexpr int kGridSteps = 2048;
constexpr size_t kMostTextsListed = 8;

float fromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}
uint32_t toBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// Smallest bits in (low, high] for which holds(bits) is true, given holds(low) false, holds(high) true and
// holds monotonic between them.
uint32_t firstTrue(uint32_t low, uint32_t high, const std::function<bool(uint32_t)>& holds)
{
    // low stays false and high stays true, so the loop closes in on the border between them, in
    // about 30 rounds for the full range 0 to 1. holds is not called for the two ends, so callers
    // must have settled those.
    while (high - low > 1)
    {
        const uint32_t middle = low + (high - low) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle;
    }
    return high;
}

// Of the stretch [low, high] of normalised values that all display the same text, the one to set.
float chooseWithin(uint32_t low, uint32_t high)
{
    if (low == 0)
        return 0.0f;
    if (high == kBitsOfOne)
        return 1.0f;
    // The middle is taken by value, not by bits: 0.25 to 0.75 gives 0.5, where the middle bit
    // pattern would give 0.4375.
    return 0.5f * (fromBits(low) + fromBits(high));
}

std::string describeNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

class CSearch
{
  public:
    CSearch(IDisplayProbe& aProbe, const std::string& aWanted, const std::string& aLabel,
            const std::string& aName)
        : probe(aProbe), wanted(aWanted), label(aLabel), name(aName)
    {
    }

    float run()
    {
        for (int i = 0; i <= kGridSteps; ++i)
        {
            shownTexts.push_back(trimmed(probe.displayAt(static_cast<float>(i) / kGridSteps)));
            grid.push_back(lowerTrimmed(shownTexts.back()));
        }

        const std::string asTyped = lowerTrimmed(wanted);
        const std::string withoutLabel = stripLabel(asTyped);
        // The text as typed goes first, in case the display includes the unit. With the label
        // "dB", "+6 dB" is tried as "+6 db" and then as "+6".
        for (const std::string& text : {asTyped, withoutLabel})
        {
            const auto found = std::find(grid.begin(), grid.end(), text);
            if (!text.empty() && found != grid.end())
                return matchText(text, static_cast<int>(found - grid.begin()));
        }

        double target = 0.0;
        if (parseNumber(withoutLabel, target, true) && displaysNumbers())
            return matchNumber(target);
        throw CRenderError(kExitUsage, name + "=" + wanted + ": not a value " + name + " displays (" +
                                           describeTexts() + ")");
    }

  private:
    std::string stripLabel(const std::string& text) const
    {
        const std::string unit = lowerTrimmed(label);
        if (unit.empty() || text.size() < unit.size() ||
            text.compare(text.size() - unit.size(), unit.size(), unit))
            return text;
        return lowerTrimmed(text.substr(0, text.size() - unit.size()));
    }

    std::string textAt(uint32_t bits) { return lowerTrimmed(probe.displayAt(fromBits(bits))); }

    double numberAt(uint32_t bits)
    {
        double number = 0.0;
        // Trailing text is allowed, so "6.00 dB" reads as 6, but "-inf" is refused as not finite
        // and ends the search.
        if (!parseNumber(textAt(bits), number, false))
            throw CRenderError(kExitUsage, name + "=" + wanted + ": " + name +
                                               " does not display a number everywhere (" + describeTexts() +
                                               ")");
        return number;
    }

    bool displaysNumbers() const
    {
        double number = 0.0;
        return parseNumber(grid.front(), number, false) && parseNumber(grid.back(), number, false);
    }

    float matchText(const std::string& text, int gridIndex)
    {
        const auto isText = [&](uint32_t bits) { return textAt(bits) == text; };
        int last = gridIndex;
        while (last < kGridSteps && grid[static_cast<size_t>(last) + 1] == text)
            ++last;
        uint32_t low = toBits(static_cast<float>(gridIndex) / kGridSteps);
        uint32_t high = toBits(static_cast<float>(last) / kGridSteps);
        // run found the first match, so the point before gridIndex shows another text and the
        // border lies between the two. At index 0 there is no border to look for.
        if (gridIndex > 0)
            low = firstTrue(toBits(static_cast<float>(gridIndex - 1) / kGridSteps), low, isText);
        if (last < kGridSteps)
            high = firstTrue(high, toBits(static_cast<float>(last + 1) / kGridSteps),
                             [&](uint32_t bits) { return !isText(bits); }) -
                   1;
        const float chosen = chooseWithin(low, high);
        // If the text is broken up inside the stretch, the middle may show something else; low is
        // known to show it.
        return isText(toBits(chosen)) ? chosen : fromBits(low);
    }

    float matchNumber(double target)
    {
        const double atZero = numberAt(0);
        const double atOne = numberAt(kBitsOfOne);
        const double lowest = std::min(atZero, atOne);
        const double highest = std::max(atZero, atOne);
        // Lets through a target that misses an end by rounding alone: 6e-9 for a target of 6.
        const double slack = 1e-9 * std::max(1.0, std::fabs(target));
        if (target < lowest - slack || target > highest + slack)
            throw CRenderError(kExitUsage, name + "=" + wanted + ": value outside its range (" +
                                               rangeText(atZero, atOne) + ")");
        // Equal ends give the bisection no direction to follow.
        if (atZero == atOne)
            return 0.0f;

        // Along increasing normalised values, direction * number never decreases.
        const double direction = atOne > atZero ? 1.0 : -1.0;
        // limit is copied because the returned predicate outlives this call. For a display falling
        // from 0 to -60, the direction -1 turns a limit of -20 into the test 20 >= 20.
        const auto reaches = [&](double limit)
        { return [&, limit](uint32_t bits) { return direction * numberAt(bits) >= direction * limit; }; };
        const auto passes = [&](double limit)
        { return [&, limit](uint32_t bits) { return direction * numberAt(bits) > direction * limit; }; };

        uint32_t best =
            direction * atZero >= direction * target ? 0 : firstTrue(0, kBitsOfOne, reaches(target));
        // best is the first float at or past the target, but the one before may be nearer. On a
        // rising display in steps of 0.5, a target of 6.2 stops at 6.5; 6.0 is 0.2 away against
        // 0.3, so best steps back. A tie keeps the later one.
        if (best > 0 && std::fabs(numberAt(best - 1) - target) < std::fabs(numberAt(best) - target))
            --best;
        const double shown = numberAt(best);
        uint32_t low = 0;
        // Now widen to the floats that show the same number. firstTrue needs a false lower end, so
        // 0 is asked about first.
        if (!reaches(shown)(0))
            low = firstTrue(0, best, reaches(shown));
        uint32_t high = kBitsOfOne;
        if (passes(shown)(kBitsOfOne))
            high = firstTrue(best, kBitsOfOne, passes(shown)) - 1;
        return chooseWithin(low, high);
    }

    std::string rangeText(double atZero, double atOne)
    {
        // A falling display has its smallest number at 1.0, so the ends are swapped to name the
        // smaller first.
        std::string lowText = probe.displayAt(atZero <= atOne ? 0.0f : 1.0f);
        std::string highText = probe.displayAt(atZero <= atOne ? 1.0f : 0.0f);
        lowText = lowerTrimmed(lowText).empty() ? describeNumber(std::min(atZero, atOne)) : lowText;
        highText = lowerTrimmed(highText).empty() ? describeNumber(std::max(atZero, atOne)) : highText;
        std::string range = trimmed(lowText) + " to " + trimmed(highText);
        if (!lowerTrimmed(label).empty())
            range += " " + trimmed(label);
        return range;
    }

    std::string describeTexts() const
    {
        std::vector<std::string> distinct;
        for (const std::string& text : shownTexts)
            if (std::find(distinct.begin(), distinct.end(), text) == distinct.end())
                distinct.push_back(text);
        if (distinct.size() > kMostTextsListed)
            return "it displays " + shownTexts.front() + " to " + shownTexts.back();
        std::string list = "it displays:";
        for (size_t i = 0; i < distinct.size(); ++i)
            list += (i == 0 ? " " : ", ") + (distinct[i].empty() ? std::string("(blank)") : distinct[i]);
        // A parameter that shows one text only often depends on another one: set that one first.
        if (distinct.size() == 1)
            list += " whatever its value; set the parameters it depends on before it";
        return list;
    }

    IDisplayProbe& probe;
    const std::string& wanted;
    const std::string& label;
    const std::string& name;
    std::vector<std::string> shownTexts; // display text at i / kGridSteps, trimmed
    std::vector<std::string> grid;       // the same, lower-cased for matching
};

} // namespace

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text has to return here, as substr throws when its start is npos.
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lowerTrimmed(const std::string& text)
{
    std::string result = trimmed(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool parseNumber(const std::string& text, double& number, bool whole)
{
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    number = std::strtod(start, &end);
    // strtod leaves end at start when it read nothing; "1e999" overflows to infinity and is
    // refused too. number is overwritten even when the answer is false.
    if (end == start || !std::isfinite(number))
        return false;
    if (whole)
        while (*end == ' ' || *end == '\t')
            ++end;
    return !whole || *end == '\0';
}

float findDisplayedValue(IDisplayProbe& probe, const std::string& wanted, const std::string& label,
                         const std::string& parameterName)
{
    return CSearch(probe, wanted, label, parameterName).run();
}

} // namespace merlow::render
