#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brenn5::glass
{
// Paints one round cap sprite: drop shadow, shaded body, gloss and a rim light tinted by key.
// size is the cap diameter in logical pixels, scale the display scale the image is painted at.
// The image is square, ceil (scale * (s + 2 * ceil (0.3 s))) pixels with s = max (size, 8), never empty.
juce::Image renderTactileCap (int size, juce::Colour key, float scale);

// Side in pixels of the sprite renderTactileCap paints.
int tactileCapSide (int size, float scale) noexcept;
} // namespace brenn5::glass
