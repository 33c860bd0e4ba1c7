#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tamsic::family::art
{
// Draws an image made at device scale `scale` so that its top-left pixel lands at (x, y) device
// pixels, that is (x / scale, y / scale) in g's coordinates, each pixel covering 1 / scale units.
// On the software renderer at a matching scale the pixels map one to one, without the second
// resampling (and blur) a filtered draw would add. A null image or a scale of 0 or below draws
// nothing. Message thread.
void blit (juce::Graphics& g, const juce::Image& img, float scale, float x, float y);

// Draws an RGB image stretched over `area` (in g's coordinates) by nearest pixels (as
// stretchNearest takes them), written straight into the software renderer's target: one pass where
// a stretched copy and its blit take two, each a per-pixel loop. False, having drawn nothing, unless
// the context is a software renderer at full opacity, clipped to rectangles, and `area` lands on
// whole device pixels. Message thread.
bool drawStretched (juce::Graphics& g, const juce::Image& img, juce::Rectangle<int> area);
} // namespace tamsic::family::art
