#pragma once

#include "toolkit/TooltipStyle.h"

namespace brenn5::ui::detail
{
// Lays out the text of a tooltip card (plain or pre-shaped tip) in the style's fonts and
// colours. Message thread: it measures text.
juce::TextLayout makeTooltipLayout (const juce::String& tip, float width, const TooltipStyle& style);

// Text wider than this wraps.
constexpr float maxTipTextWidth = 278.0f;

// A balanced text width: one line is as wide as its text, several lines are as narrow as they
// can be without adding a line.
float fitTextWidth (const juce::String& tip, const TooltipStyle& style);
} // namespace brenn5::ui::detail
