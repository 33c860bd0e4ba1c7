#pragma once

#include "core/ControllerTree.h"
#include "core/Mapping.h"
#include "core/MidiInputs.h"
#include "toolkit/RecursivePiMutex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tamsic::midi
{
// Turns control changes from a MIDI input of its own into parameter changes, and learns mappings.
// The MIDI input thread only queues into a lock-free ring of 1024 events (no allocation, no lock);
// the pump, a 100 Hz timer on the message thread, drains it and applies values as host gestures.
// Every change of the mappings, of learning, of the device or of the host state advances an epoch
// in the token, and events queued under an older token are dropped unread.
//
// The mappings and the chosen input live in the "Controller" child of the parameter state, so they
// travel with the host state. Everything but queuing and gesture stamps runs with stateLock held;
// the pump only tries it and skips a tick while a host state operation holds it.
class MidiLearn
{
public:
    // One queued control change.
    struct Event
    {
        juce::uint32 token = 0;
        juce::uint8 channel = 1;
        juce::uint8 cc = 0;
        juce::uint8 value = 0;
        juce::int32 stamp = 0; // the gesture counter when it was queued
    };

    // The runtime record of one installed mapping.
    struct Active
    {
        Mapping mapping;
        juce::RangedAudioParameter* parameter = nullptr;
        std::array<juce::uint8, 16> msb{}; // per channel, index channel - 1
        std::array<juce::uint8, 16> lsb{};
        std::array<juce::uint8, 16> parts{}; // 1: coarse arrived, 2: fine arrived
        std::array<juce::uint8, 16> down{};  // toggles: the last value was 64 or more
        juce::int32 stamp = 0;               // the parameter's gesture stamp when last looked at
        bool pending = false;                // a 14-bit value waits for the end of the tick
        float pendingValue = 0.0f;
        Event pendingEvent;
    };

    static constexpr int ringSize = 1024;
    static constexpr int pumpHz = 100;
    // The system's device list is polled about once a second.
    static constexpr int devicePollTicks = pumpHz;

    static constexpr const char* nothingReceived = "Nothing received";
    static constexpr const char* listening = "Listening: move a controller";
    static constexpr const char* unsupportedController =
        "RPN/NRPN and channel-mode commands are not supported; send a CC";
    static constexpr const char* deviceUnavailable = "Device unavailable: choose a device or rescan";
    static constexpr const char* mappingListFull = "Not bound: the mapping list is full";
    static constexpr const char* notBound = "Not bound: the mapping could not be stored";

    // Without inputs the system's MIDI inputs are used.
    MidiLearn (juce::AudioProcessorValueTreeState& parameters, brenn5::RecursivePiMutex& stateLock,
               juce::String productName, std::unique_ptr<MidiInputs> inputs = {});
    ~MidiLearn();

    // Starts the 100 Hz pump; only where a message manager exists.
    void startPump();
    // One pump tick, as the timer runs it.
    void pumpTick();
    // One gesture listener per ranged parameter, once.
    void ensureGestures();

    void arm (const juce::String& parameterId);
    void cancelLearn();
    // Rebuilds the runtime records from the Controller child. Like every operation here it takes
    // stateLock itself, so callers that already hold it may call it.
    void synchronise();
    // Called right after the host state replaced the parameter state, with stateLock held.
    void stateRestored();
    bool applyValue (juce::RangedAudioParameter* parameter, float value, const Event& event);

    // Well formed, and names an automatable parameter (a boolean one for a toggle).
    bool targetValid (const Mapping& mapping) const;
    std::vector<Mapping> mappings() const;
    // Replaces the parameter's mapping; false when refused or when a state restore came in between.
    bool setMapping (const Mapping& mapping);
    // Installs tree as the Controller child; keepDevice carries the current tree's chosen input over.
    void replaceController (juce::ValueTree tree, bool keepDevice);
    // Installs the machine default into a fresh instance, once; called by the pump and arm.
    void initialiseDefault();
    bool hasDefault() const;

    juce::String selectedDevice() const;
    bool trySelectedDevice (juce::String& identifier) const;
    void refreshDevices();
    void reconcileDevice (const juce::String& identifier);

    // Closes the device and detaches the pump; the first step of the owner's destructor.
    void shutdown();

    // Read and written by the controller sheet on the message thread, under stateLock where it
    // needs a consistent view.
    juce::AudioProcessorValueTreeState& parameters;
    brenn5::RecursivePiMutex& stateLock;
    const juce::String productName;
    juce::String armedParameter;
    juce::String status{ nothingReceived };
    std::vector<Active> active;
    juce::Array<juce::MidiDeviceInfo> devices;

private:
    class Gesture;
    class Pump;
    class DeviceInput;

    void tick (Pump& pump);
    void drain();
    void handle (const Event& event);
    void learn (const Event& event);
    void applyToRecords (const Event& event);
    void applyPending();
    Gesture* findGesture (const juce::RangedAudioParameter* parameter) const;
    juce::ValueTree controllerChild() const;
    std::vector<Mapping> validMappings (const juce::ValueTree& tree) const;
    void advanceEpoch (bool queue) noexcept;
    bool wantsQueue() const noexcept { return ! active.empty() || armedParameter.isNotEmpty(); }
    void watchDevices();
    bool isListed (const juce::String& identifier) const;
    void closeInput();
    void queue (const juce::MidiMessage& message) noexcept;

    std::array<Event, ringSize> ring{};
    // Written by the input thread, read by the pump.
    alignas (64) std::atomic<juce::uint32> writeIndex{ 0 };
    // Written by the pump, read by the input thread.
    alignas (64) std::atomic<juce::uint32> readIndex{ 0 };
    // Written under stateLock, read by the input thread: the epoch with the queue bit in bit 0.
    alignas (64) std::atomic<juce::uint32> token{ 0 };
    // Advanced by gesture starts and ends on any thread, read by the input thread and the pump.
    std::atomic<juce::int32> gestureCounter{ 0 };

    juce::uint32 epoch = 0;
    juce::uint64 stateGeneration = 0;
    juce::uint64 seenGeneration = 0;
    bool defaultSettled = false;
    juce::ValueTree controller;
    std::vector<std::unique_ptr<Gesture>> gestures;

    std::unique_ptr<MidiInputs> inputs;
    juce::String requestedDevice;
    juce::String openDevice;
    std::unique_ptr<DeviceInput> deviceInput;
    std::unique_ptr<MidiInputs::Input> input;
    std::unique_ptr<Pump> pump;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};
} // namespace tamsic::midi
