// Pieces of the window backgrounds (128 stereo, 206 mono), drawn in this order.
#pragma once

#include "ArtCanvas.h"

namespace art
{

// Blue-grey ground, preset bar strip, title row and the three panels with their headings.
void drawFrameworks(CCanvas& canvas);
// Fader slots, value-display fields and the captions of every control.
void drawControlPrints(CCanvas& canvas);
// Black meter windows with channel letters, scales and the arrow to the over lights.
void drawMeterPrints(CCanvas& canvas, bool stereo);

// Sizes of the printed text, shared so every caption has the same look.
constexpr double captionSize = 8;
constexpr double scaleSize = 7;
constexpr int captionLineSpacing = 9;

} // namespace art
