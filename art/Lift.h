#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tamsic::family::art
{
// A raised or pressed part of a deck patch, shaded in linear light: a rounded rectangle on the
// design grid whose covered pixels are multiplied by `gain` (1 leaves them alone), with a soft edge
// `feather` design units wide (0 or below: one master pixel).
struct Lift
{
    juce::Rectangle<float> rect;
    float radius = 0.0f;
    float gain = 1.0f;
    float feather = 0.0f;
};
} // namespace tamsic::family::art
