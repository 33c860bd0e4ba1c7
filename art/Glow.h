#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tamsic::family::art
{
// The light added to a sprite: its colour (red, green and blue only), how strong it is (0 or below
// adds nothing), how far it is mixed toward white, and how much of its saturation lit pixels keep.
struct Glow
{
    juce::Colour colour;
    float strength = 0.0f;
    float white = 0.0f;
    float keep = 1.0f;
};
} // namespace tamsic::family::art
