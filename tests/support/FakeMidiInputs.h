#pragma once

#include "core/MidiInputs.h"

namespace testing_support
{
// MIDI inputs that a test plugs and unplugs. The open input hands what the test sends straight to
// the engine's callback, as the MIDI thread would.
class FakeMidiInputs : public tamsic::midi::MidiInputs
{
public:
    // What the test sees of the inputs after the engine took ownership of them.
    struct Devices
    {
        juce::Array<juce::MidiDeviceInfo> plugged;
        juce::MidiInputCallback* openCallback = nullptr;
        juce::String openIdentifier;
        bool started = false;
        int opens = 0;

        void plug (const juce::String& identifier) { plugged.add ({ "Fake " + identifier, identifier }); }
        void unplug (const juce::String& identifier)
        {
            plugged.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
        }

        // Delivered only while an input is open and started.
        void send (const juce::MidiMessage& message)
        {
            if (openCallback != nullptr && started)
                openCallback->handleIncomingMidiMessage (nullptr, message);
        }
        void controller (int channel, int cc, int value)
        {
            send (juce::MidiMessage::controllerEvent (channel, cc, value));
        }
    };

    explicit FakeMidiInputs (Devices& devicesToUse) : state (devicesToUse) {}

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return state.plugged; }

    std::unique_ptr<Input> openDevice (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        if (! state.plugged.contains ({ "Fake " + identifier, identifier }))
            return {};
        ++state.opens;
        state.openCallback = &callback;
        state.openIdentifier = identifier;
        return std::make_unique<FakeInput> (state);
    }

private:
    struct FakeInput : Input
    {
        explicit FakeInput (Devices& s) : state (s) {}
        ~FakeInput() override
        {
            state.started = false;
            state.openCallback = nullptr;
            state.openIdentifier.clear();
        }
        void start() override { state.started = true; }
        void stop() override { state.started = false; }
        Devices& state;
    };

    Devices& state;
};
} // namespace testing_support
