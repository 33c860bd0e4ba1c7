#pragma once

#include <juce_core/juce_core.h>

namespace tamsic::midi
{
// Controllers a mapping may use: 120 to 127 are channel-mode messages, and 6, 38 and 96 to 101 carry
// data entry and the RPN/NRPN numbers, which only mean something as a sequence.
bool isSupportedController (int cc) noexcept;

// One host parameter driven by one MIDI continuous controller.
struct Mapping
{
    juce::String parameter;
    int cc = -1;
    int channel = 0;             // 1 to 16, or 0 for any channel
    float min = 0.0f;            // normalised value at controller value 0
    float max = 1.0f;            // normalised value at the top; below min it reverses the direction
    bool highResolution = false; // cc carries the coarse seven bits, cc + 32 the fine ones
    bool toggle = false;

    bool isWellFormed() const noexcept;

    // NaN ranges never compare equal.
    bool operator== (const Mapping& other) const noexcept;
    bool operator!= (const Mapping& other) const noexcept { return ! operator== (other); }
};
} // namespace tamsic::midi
