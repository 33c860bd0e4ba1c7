#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace tamsic::midi
{
// The system's MIDI inputs as the learn engine uses them: list, open, start, stop. Message thread.
// SystemMidiInputs is the real one; tests plug and unplug a fake.
class MidiInputs
{
public:
    // An open input; destroying it closes the device, and no callback arrives afterwards.
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    virtual ~MidiInputs() = default;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;
    // nullptr when the device is missing or cannot be opened.
    virtual std::unique_ptr<Input> openDevice (const juce::String& identifier, juce::MidiInputCallback& callback) = 0;
};

// The inputs through juce::MidiInput (the ALSA sequencer on Linux).
class SystemMidiInputs final : public MidiInputs
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    std::unique_ptr<Input> openDevice (const juce::String& identifier, juce::MidiInputCallback& callback) override;
};
} // namespace tamsic::midi
