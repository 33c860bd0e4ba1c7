#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brenn5::glass
{
// Both painters draw nothing for an empty rectangle.

// The glossy accent pill of a switched-on control. base is the body colour, light its lighter
// partner; the corner is the smaller of radius and half the height.
void drawWetPill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, juce::Colour light, float radius,
                  bool down);

// The dark raised chip of a control at rest, in fixed palette colours.
void drawGlassChip (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted, bool down);

// A rectangle whose derived sizes never go below 0, so that tiny controls draw nothing instead of
// inside-out shapes.
inline juce::Rectangle<float> clampedRect (float x, float y, float w, float h) noexcept
{
    return {x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h)};
}
} // namespace brenn5::glass
