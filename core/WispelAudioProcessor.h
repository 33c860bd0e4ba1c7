#pragma once

#include "art/ProductScope.h"
#include "core/CaptureRing.h"
#include "core/DisplayTap.h"
#include "core/ListenFilters.h"
#include "core/Meters.h"
#include "core/MidiLearn.h"
#include "core/ShownPreset.h"
#include "core/WispelEngine.h"
#include "toolkit/RecursivePiMutex.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

// The plug-in instance the host creates, one per insert. Reports 192 samples of latency in the
// Precise mode and none in Live. The audio thread takes no lock and does not allocate; state save
// and restore, MIDI learn and the editor's A/B actions share stateLock. Outlives its editor.
class alignas (64) WispelAudioProcessor : public juce::AudioProcessor,
                                          public juce::AudioProcessorValueTreeState::Listener,
                                          private juce::Timer
{
public:
    static constexpr int preciseLatency = wispel::engine::WispelEngine::latency;
    using ShownPreset = wispel::ShownPreset;
    using DisplayTap = wispel::DisplayTap;
    using CaptureRing = wispel::CaptureRing;
    using Meters = wispel::Meters;

    WispelAudioProcessor();
    ~WispelAudioProcessor() override;

    const juce::String getName() const override { return "Wispel De-Esser"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // The host switched the plug-in off without a bypass parameter (the LV2's enabled port): the
    // same gain-matched, latency-keeping bypass as the "bypass" parameter.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.05; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // JUCE's LV2 client writes a named bypass parameter from its enabled port on every block, on the
    // audio thread, undoing the plug-in's own Bypass: the LV2 names none and takes the enabled port
    // through processBlockBypassed instead.
    juce::AudioProcessorParameter* getBypassParameter() const override
    {
        return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
    }

    // Defined with the editor, in the editor library: every binary that holds the processor links it.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // A host lists the one program by this name; an empty one shows as a blank menu entry.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }

private:
    // Held from the start of the destructor until every member is gone, when the instance is torn
    // down off the message thread; declared first, so it is released last.
    std::optional<juce::MessageManagerLock> teardownLock;

public:
    ShownPreset shownPreset;
    juce::AudioProcessorValueTreeState parameters;

    DisplayTap dryTap; // time-aligned dry mono
    DisplayTap wetTap; // processed mono before listen, trim and bypass
    CaptureRing captureRing;
    Meters meters;
    std::atomic<float> refCalDb{0.0f}; // written by Learn and state restore, read by the audio thread
    static constexpr float voiceFloorDb = -10.0f;

    wispel::engine::WispelEngine engine;
    std::atomic<double> displaySampleRate{48000.0}; // written by prepareToPlay, read by the editor

private:
    tamsic::family::art::ProductScope artHold;

public:
    std::atomic<bool> legacyTiming{false}; // written by state restore, read by the audio thread
    // Slot A is live. Written under stateLock (state restore, the editor's A/B switch), read by the
    // editor's face refresh without it.
    std::atomic<bool> abLive{true};
    brenn5::RecursivePiMutex stateLock;
    tamsic::midi::MidiLearn midiLearn{parameters, stateLock, "Wispel"};
    juce::ValueTree otherSlot; // the inactive A/B slot's parameter tree, under stateLock
    // The preset the inactive slot shows, under stateLock; none when unknown (a state saved without
    // it), and a switch then leaves the shown preset as it is.
    std::optional<ShownPreset::Snapshot> otherShown;

private:
    struct RawValues
    {
        std::atomic<float>* output = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* bandLo = nullptr;
        std::atomic<float>* bandHi = nullptr;
        std::atomic<float>* sensitivity = nullptr;
        std::atomic<float>* thresholdMode = nullptr;
        std::atomic<float>* thresholdOffset = nullptr;
        std::atomic<float>* absThreshold = nullptr;
        std::atomic<float>* amount = nullptr;
        std::atomic<float>* range = nullptr;
        std::atomic<float>* style = nullptr;
        std::atomic<float>* latencyMode = nullptr;
        std::atomic<float>* stereoMode = nullptr;
        std::atomic<float>* channelLink = nullptr;
        std::atomic<float>* speed = nullptr;
        std::atomic<float>* attackTrim = nullptr;
        std::atomic<float>* releaseTrim = nullptr;
        std::atomic<float>* listen = nullptr;
    };

    enum Listen
    {
        listenOff = 0,
        listenBand = 1,
        listenVoice = 2,
        listenRemoved = 3
    };

    void timerCallback() override;
    void updateLatency();
    bool isLive() const noexcept;

    void takeSnapshot() noexcept;
    void switchPaths (int listen) noexcept;
    void render (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;
    void announceValues();
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, int numChannels, bool inputIsClear,
                       int listen, bool dryIsPrecise) noexcept;
    void processChunk (float* left, float* right, int count, float* removedLeft, float* removedRight) noexcept;
    void renderStereoMode (float* left, float* right, int count, float* removedLeft, float* removedRight) noexcept;
    // endPhase: where in the detector's hop the sample after these lies. The bottom of a fade-out
    // comes only at the last of them (processChunk splits its chunk there).
    void applyFade (float* left, float* right, int count, int endPhase) noexcept;
    float pathFadeStep() const noexcept;
    // The sample of the next count at which the fade-out reaches its bottom; count when it does not.
    int fadeBottomWithin (int count) const noexcept;
    void outputStage (juce::AudioBuffer<float>& buffer, int start, int numSamples, int numChannels, int listen,
                      bool dryIsPrecise) noexcept;
    void outputRun (juce::AudioBuffer<float>& buffer, int start, int from, int count, int numChannels, int listen,
                    bool dryIsPrecise) noexcept;
    void updateGainMatch (int numChannels) noexcept;

    RawValues raw;
    juce::RangedAudioParameter* bypassParameter = nullptr;

    juce::SmoothedValue<float> outputGain{1.0f}; // output trim
    juce::SmoothedValue<float> wetMix{1.0f};     // wet share of the bypass crossfade
    juce::SmoothedValue<float> gainMatch{1.0f};  // level match of the dry path

    std::vector<float> scratch = std::vector<float> (8192, 0.0f);
    juce::int64 sampleCounter = 0;
    double sampleRate = 48000.0;
    juce::AudioBuffer<float> dryBuffer{2, 8192};
    juce::AudioBuffer<float> removedBuffer{2, 8192};

    // The path fade's gain for each sample of the piece (1 where no fade runs), and the sample at
    // which the paths were switched (-1 when they were not), for the output stage.
    std::vector<float> fadeGains = std::vector<float> (8192, 1.0f);
    int fadeCursor = 0, fadeBottom = -1;
    int listenInUse = listenOff, listenTarget = listenOff; // switched at the bottom of a path fade

    std::array<std::array<float, preciseLatency>, 2> dryDelay{};
    int dryDelayWrite = 0;

    double dryEnergy = 1.0e-12;
    double wetEnergy = 1.0e-12;
    // How far the energies move towards a hop's mean: a per-sample coefficient taken over a hop.
    double hopEnergyWeight = 1.0 - std::pow ((double)0.999f, (double)wispel::engine::DetectorChain::hopSize);
    double drySum = 0.0, wetSum = 0.0; // the energy sums of the current detector hop
    int matchPhase = 0;                // samples of it so far

    wispel::engine::ListenFilters listenFilters;

    // Samples since the detector's last frame: chunks end on frame boundaries, so per-frame work
    // does not depend on how the host slices the audio.
    int hopPhase = 0;

    // Set by the latency listener on any thread, polled by the message thread: posting a message
    // from the audio thread would take a lock.
    std::atomic<bool> latencyChangePending{false};
    bool valuesAnnounced = false; // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WispelAudioProcessor)
};
