#pragma once

#include "core/ParameterLayout.h"
#include "tests/support/StubEditor.h"
#include "toolkit/RecursivePiMutex.h"

namespace testing_support
{
// A bare processor with the product's real parameter layout and a state lock, for tests of code
// that works on a processor's parameter state without its audio.
class TestProcessor : public StubProcessor
{
public:
    TestProcessor() : parameters (*this, nullptr, "PARAMETERS", wispel::params::createLayout()) {}

    juce::RangedAudioParameter& parameter (const char* id) { return *parameters.getParameter (id); }
    float plainValue (const char* id) { return parameters.getRawParameterValue (id)->load(); }

    juce::AudioProcessorValueTreeState parameters;
    brenn5::RecursivePiMutex stateLock;
};
} // namespace testing_support
