#pragma once

#include "core/Mapping.h"

namespace tamsic::midi
{
// How the controller sheet's list writes a mapping.

// The controller number, or both numbers of a 14-bit pair: "7", "7+39".
juce::String ccText (const Mapping& mapping);
// The channel, or "Any" for channel 0.
juce::String channelText (const Mapping& mapping);
// A normalised value in percent with one decimal place and no trailing ".0": 0.5 is "50", 0.125 "12.5".
juce::String percentText (float normalised);
// A normalised value in percent as the From and To fields show it: the shortest text of at most
// `fieldLength` characters, with at least one decimal place, that reads back to the same value, so
// that an Apply which changes another field keeps this one: 0.5 is "50.0", 0.0005 "0.05".
inline constexpr int fieldLength = 7;
juce::String fieldPercentText (float normalised);
// "Toggle", or the travel from min to max in percent: "80 – 20".
juce::String rangeText (const Mapping& mapping);
} // namespace tamsic::midi
