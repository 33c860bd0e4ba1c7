/*
 * Gives tests a processor that does nothing and an editor built on it, so that code which resizes
 * an editor can run without the product. The processor offers no editor of its own: a test
 * constructs the editor directly and keeps the processor alive longer, since the editor holds a
 * reference to it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
// The least processor an AudioProcessorEditor can be built on: no buses, no parameters.
class StubProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Stub"; }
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
};

// A resizable editor of the product's design size with its resize limits.
class StubEditor : public juce::AudioProcessorEditor
{
public:
    explicit StubEditor (juce::AudioProcessor& p, bool fixedAspect = false) : juce::AudioProcessorEditor (p)
    {
        // Half and double the design size, so both ends share its ratio of about 1.618 and can
        // still be reached when the aspect is fixed.
        setResizeLimits (550, 340, 2200, 1360);

        if (fixedAspect)
            getConstrainer()->setFixedAspectRatio (1100.0 / 680.0);

        // setSize goes past the constrainer, so a test can later give the editor a size outside
        // the limits.
        setSize (1100, 680);
    }
};
} // namespace testing_support
