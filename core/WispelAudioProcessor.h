#pragma once

#include "art/ProductScope.h"
#include "core/ShownPreset.h"
#include "toolkit/RecursivePiMutex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

// The plug-in instance the host creates, one per insert. Reports 191 samples of latency in the
// Precise mode and none in Live; the audio thread takes no lock and does not allocate.
class WispelAudioProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener,
                             private juce::Timer
{
public:
    static constexpr int preciseLatency = 191;
    using ShownPreset = wispel::ShownPreset;

    WispelAudioProcessor();
    ~WispelAudioProcessor() override;

    const juce::String getName() const override { return "Wispel De-Esser"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.05; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }

    ShownPreset shownPreset;
    brenn5::RecursivePiMutex stateLock;

private:
    void timerCallback() override;

    // Keeps the shared art caches while this instance lives.
    tamsic::family::art::ProductScope artScope;
    void updateLatency();
    bool isLive() const noexcept;

    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float>* latencyMode = nullptr;
    juce::RangedAudioParameter* bypassParameter = nullptr;

    // Set by the latency listener on any thread, polled by the message thread: posting a message
    // from the audio thread would take a lock.
    std::atomic<bool> latencyChangePending { false };

    std::array<std::vector<float>, 2> dryDelay;
    int delayWrite = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WispelAudioProcessor)
};
