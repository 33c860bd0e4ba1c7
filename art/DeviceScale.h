#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tamsic::family::art
{
// Device pixels per logical pixel of a component, at least 1: its approximate scale factor times
// the desktop's global scale times its window's platform scale, or the main display's scale while
// it has no window. Art is rendered at the size this gives and drawn one to one. Message thread.
float deviceScaleOf (const juce::Component& component);
} // namespace tamsic::family::art
