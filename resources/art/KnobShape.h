// Geometry of the fader cap inside its 28 x 43 bitmap. The cap leaves room on the right and
// below for the drop shadow; the background's fader slots are centred under it and its
// ticks line up with the cap's centre line.
#pragma once

namespace art::knob
{

constexpr int capLeft = 2;
constexpr int capTop = 2;
constexpr int capWidth = 22;
constexpr int capHeight = 34;
constexpr int capRadius = 3;
// Column boundary the cap is centred on, and the row of its bright centre line.
constexpr int centreX = capLeft + capWidth / 2;
constexpr int lineRow = capTop + capHeight / 2;
// The shadow is the cap's outline moved this far right and down, then blurred.
constexpr int shadowDx = 1;
constexpr int shadowDy = 3;
constexpr double shadowBlur = 1.7;
constexpr double shadowOpacity = 0.6;

} // namespace art::knob
