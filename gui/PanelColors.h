// The colours of the kit's own panels, its pop-up menus and its modal panel, so that they look alike.
#pragma once

#include "gui/GuiTypes.h"

namespace PanelColors
{
constexpr CColor kFace{240, 240, 240, 255};
constexpr CColor kBorder{96, 96, 96, 255};
constexpr CColor kText{0, 0, 0, 255};
constexpr CColor kHighlight{51, 102, 204, 255};
} // namespace PanelColors
