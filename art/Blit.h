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
} // namespace tamsic::family::art
