#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace wispel::params
{
// The number as a float when it is one: finite and within float's range, where narrowing a larger
// double would give an infinity.
std::optional<float> finiteFloat (double value) noexcept;

// Makes the values of a parameter tree from outside (a host state, an A/B slot) values the
// parameters can hold, before they reach the parameter state: one that is no finite float becomes
// the parameter's default, one beyond the range the nearer end, as the parameter would clamp it.
// Children naming no parameter, and parameters without a value, are left as they are.
void repairValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);
} // namespace wispel::params
