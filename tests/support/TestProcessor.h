#pragma once

#include "core/ParameterLayout.h"
#include "toolkit/RecursivePiMutex.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace wispel::test
{
// A bare processor with the product's real parameter layout and a state lock, for tests of code that
// works on a processor's parameter state without its audio. Counts the host notifications that
// state other than parameters changed.
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor() : parameters (*this, nullptr, "PARAMETERS", wispel::params::createLayout()) {}

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::RangedAudioParameter& parameter (const char* id) { return *parameters.getParameter (id); }
    float plainValue (const char* id) { return parameters.getRawParameterValue (id)->load(); }

    juce::AudioProcessorValueTreeState parameters;
    brenn5::RecursivePiMutex stateLock;
};
} // namespace wispel::test
