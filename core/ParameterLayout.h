#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace wispel::params
{
// The choice lists shared by the layout, the controls and the presets: one instance each for the
// whole program, built on first use, so that a static elsewhere never sees one before it is built.
inline const juce::StringArray& styleChoices()
{
    static const juce::StringArray list{"Smooth", "Split", "Surgical"};
    return list;
}

inline const juce::StringArray& listenChoices()
{
    static const juce::StringArray list{"Off", "Band", "Voice", "Removed"};
    return list;
}

inline const juce::StringArray& thresholdChoices()
{
    static const juce::StringArray list{"Relative", "Absolute"};
    return list;
}

inline const juce::StringArray& latencyChoices()
{
    static const juce::StringArray list{"Precise", "Live"};
    return list;
}

inline const juce::StringArray& stereoChoices()
{
    static const juce::StringArray list{"Stereo", "Mid Focus", "Sides"};
    return list;
}

// The absolute threshold is stored on the detector's own level scale and shown 38 dB lower, as dBFS.
constexpr float absThresholdDisplayShift = -38.0f;

// The 18 host parameters in host order. The order is the host's parameter index: never reorder.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace wispel::params
