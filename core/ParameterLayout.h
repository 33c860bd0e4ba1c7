#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace wispel::params
{
// The choice lists shared by the layout, the controls and the presets; built once on first use.
inline const juce::StringArray styleChoices { "Smooth", "Split", "Surgical" };
inline const juce::StringArray listenChoices { "Off", "Band", "Voice", "Removed" };
inline const juce::StringArray thresholdChoices { "Relative", "Absolute" };
inline const juce::StringArray latencyChoices { "Precise", "Live" };
inline const juce::StringArray stereoChoices { "Stereo", "Mid Focus", "Sides" };

// The absolute threshold is stored on the detector's own level scale and shown 38 dB lower, as dBFS.
constexpr float absThresholdDisplayShift = -38.0f;

// The 18 host parameters in host order. The order is the host's parameter index: never reorder.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace wispel::params
