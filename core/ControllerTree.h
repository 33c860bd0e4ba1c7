#pragma once

#include "core/Mapping.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tamsic::midi
{
// The "Controller" tree that keeps an instance's mappings and chosen MIDI input inside its parameter
// state, and the machine default as XML in the shared settings file.
namespace controllerTree
{
    inline const juce::Identifier type{ "Controller" };
    inline const juce::Identifier mappingType{ "Mapping" };
    inline const juce::Identifier version{ "version" };
    inline const juce::Identifier device{ "device" };
    constexpr int currentVersion = 1;
    constexpr size_t maximumMappings = 512;
} // namespace controllerTree

// A Controller tree of version 1 (an absent version counts as 0).
bool supported (const juce::ValueTree& tree);

// A new version 1 tree with one child per mapping, in order, and no device.
juce::ValueTree serialise (const std::vector<Mapping>& mappings);

// The well-formed mappings of a supported tree in order, at most 512, the first for each parameter
// only; missing properties take their defaults. Anything else is skipped silently.
std::vector<Mapping> deserialise (const juce::ValueTree& tree);

// The chosen input of a supported tree; empty otherwise.
juce::String deviceOf (const juce::ValueTree& tree);
} // namespace tamsic::midi
