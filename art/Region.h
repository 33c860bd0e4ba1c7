#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tamsic::family::art
{

// One light of a region: the stem of its light mask and where it sits on the design grid.
struct LightRef
{
    juce::String file;
    juce::Rectangle<int> rect;
};

// A place on a set's backdrop where a control sits ("slide" switch or key "bay"), on the design grid.
struct Region
{
    juce::String type;
    juce::Rectangle<int> rect;
    // Crop stem of each visual state; state 0 is "" (the plain deck).
    juce::StringArray states;
    std::vector<LightRef> lights;
    std::vector<juce::Rectangle<float>> keys;
    std::vector<float> seats;
    float seatY = 0.0f;
    juce::Point<float> cap;
    juce::Point<float> centre;
    float r = 0.0f;
};

} // namespace tamsic::family::art
