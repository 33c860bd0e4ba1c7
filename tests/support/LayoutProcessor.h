#pragma once

#include "core/ParameterLayout.h"
#include "tests/support/StubEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
// A bare processor holding the product's real parameter layout, for binding controls to real
// float and choice parameters. Binaries that include it link wispel_core.
class LayoutProcessor : public StubProcessor
{
public:
    LayoutProcessor() = default;

    juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }
    float plainValue (const char* id) { return state.getRawParameterValue (id)->load(); }

    juce::AudioProcessorValueTreeState state{*this, nullptr, "PARAMETERS", wispel::params::createLayout()};
};
} // namespace testing_support
