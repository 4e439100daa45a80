/*
 * Turns a meter reading in dB into a count of lit segments, using stepped ranges that truncate
 * toward zero and a cap at the strip's segment count.
 */
#include "MeterMarks.h"

#include <algorithm>
#include <cmath>

namespace art
{

int inputSegmentsLit(double level)
{
    int n = 0;
    if (level >= 17)
        n = 40;
    else if (level >= 0)
        n = 23 + static_cast<int>(std::trunc(level));
    else if (level >= -22)
        n = static_cast<int>(std::trunc(level + 22)) + 1;
    return std::min(n, 41);
}

int outputSegmentsLit(double level, int& overSegments)
{
    constexpr int a = 15, b = 12, s = 12;
    int n = 0;
    int o = 0;
    if (level > 6)
    {
        n = a + b;
        o = s;
    }
    else if (level >= 0.5)
    {
        n = a + b;
        o = static_cast<int>(std::trunc(2 * level));
    }
    else if (level >= -6)
        n = a + static_cast<int>(std::trunc(2 * level + 12)) + 1;
    else if (level >= -10)
        n = a + static_cast<int>(std::trunc(level + 6));
    else if (level >= -20)
        n = a - static_cast<int>(std::trunc(-(level + 10) / 2)) - 4;
    else if (level >= -40)
        n = a - static_cast<int>(std::trunc(-(level + 20) / 4)) - 9;
    overSegments = std::min(o, s);
    // The cap matters just under the over range: a level of 0 gives 15 + 12 + 1 = 28, which is cut
    // to 27.
    return std::min(n, a + b);
}

int reductionSegmentsLit(double reduction)
{
    // The meter reads a linear gain g and lights trunc(|20 log10 g + 0.5|) segments.
    const double g = -reduction + 0.5;
    // A reduction of 3 gives |-2.5|, so 2 segments; from 21.5 upwards all 21 are lit.
    return std::min(static_cast<int>(std::trunc(std::fabs(g))), 21);
}

} // namespace art
