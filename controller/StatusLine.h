#pragma once

#include <juce_core/juce_core.h>

namespace tamsic::midi
{
// What the controller sheet's status line knows.
struct StatusInputs
{
    juce::String notice;   // the sheet's own message, which takes the line's place
    juce::String status;   // the learn engine's status text
    juce::String deviceId; // the chosen input; empty for Off
    bool devicesListed = false;
    bool armed = false;
    bool mapped = false; // any mapping exists
};

// What the status line says: nothing, a first-use hint without a dot, or a text after a dot that
// is live while the chosen input is in use.
struct StatusLine
{
    juce::String text; // empty: nothing is drawn
    bool dot = false;
    bool live = false;
};

StatusLine statusLine (const StatusInputs& inputs);
} // namespace tamsic::midi
