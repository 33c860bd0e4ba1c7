#pragma once

#include "core/WispelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace wispel::presets
{
// One built-in preset, in the parameters' own units; choices are plain indices.
struct FactoryPreset
{
    const char* name;
    const char* category;
    const char* note;
    float amount;
    float range;
    float bandLo;
    float bandHi;
    int style;
    float speed;
    float sensitivity;
    int latencyMode;
    int stereoMode;
    float channelLink;
};

constexpr int numFactoryPresets = 24;

// The built-in presets in menu order; rows of one category are contiguous.
extern const std::array<FactoryPreset, numFactoryPresets> factory;

// Sets row `index` (0 to 23) as one complete host gesture per parameter, resets the threshold mode,
// offset and timing trims, and records the row as the shown preset. Leaves the absolute threshold,
// listen, output and bypass alone. Message thread only.
void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, WispelAudioProcessor::ShownPreset& record,
                         int index);
} // namespace wispel::presets
