/*
 * Adapts juce::MidiInput to the MidiInputs interface: opening a device wraps it in an object that
 * owns it and forwards start and stop.
 */
#include "core/MidiInputs.h"

namespace tamsic::midi
{
namespace
{
    class SystemInput final : public MidiInputs::Input
    {
    public:
        explicit SystemInput (std::unique_ptr<juce::MidiInput> opened) : input (std::move (opened)) {}
        // Stopping here covers an owner that drops the input without calling stop first.
        ~SystemInput() override { input->stop(); }

        void start() override { input->start(); }
        void stop() override { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };
} // namespace

juce::Array<juce::MidiDeviceInfo> SystemMidiInputs::getAvailableDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

std::unique_ptr<MidiInputs::Input> SystemMidiInputs::openDevice (const juce::String& identifier,
                                                                 juce::MidiInputCallback& callback)
{
    // A failed open is caught here, so SystemInput can use its pointer unchecked.
    if (auto input = juce::MidiInput::openDevice (identifier, &callback))
        return std::make_unique<SystemInput> (std::move (input));
    return {};
}
} // namespace tamsic::midi
