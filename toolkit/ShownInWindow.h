#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brenn5::ui
{
// Whether a component and every parent up to its window are visible and it has a window: what
// juce::Component::isShowing tells, less whether the window is minimised, which asks the window
// system (a round trip to the X server on Linux) and so has no place in a timer's every tick.
bool shownInWindow (const juce::Component&);
} // namespace brenn5::ui
