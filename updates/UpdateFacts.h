#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tamsic::updates
{
// The update offer as a plain value: what the header's update mark and a panel look draw from.
struct UpdateFacts
{
    bool available = false; // the latest version is newer than the running one
    bool dismissed = false; // the user put off exactly that version
    bool show = false;      // an offer stands
    juce::String latest;
    juce::String current;
    juce::Colour accent;
};
} // namespace tamsic::updates
