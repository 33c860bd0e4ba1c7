#pragma once

#include "toolkit/TooltipStyle.h"

namespace tamsic::family
{
// The family's tooltip cards: its own colours, a wider margin from the face's edges, no tint from
// the face and the family typeface. The editor hands it to its tooltip card window once.
brenn5::ui::TooltipStyle tooltipStyle();
} // namespace tamsic::family
