/*
 * Decides what the status line says from a snapshot of the sheet's state, without keeping any
 * state itself. A notice wins over the device-off text, which wins over the engine's status.
 */
#include "controller/StatusLine.h"

#include "core/MidiLearn.h"

namespace tamsic::midi
{
namespace
{
    constexpr const char* deviceOff = "Device off.";
    constexpr const char* deviceOffWithDevices = "Device off. Choose a device to learn from it.";
    constexpr const char* firstUseHint = "Pick a control, then Learn. Or right-click a control on the plugin.";
} // namespace

StatusLine statusLine (const StatusInputs& in)
{
    StatusLine line;
    // Depends on how the engine's status texts begin, so rewording them there affects the dot
    // here.
    line.live =
        in.deviceId.isNotEmpty() && (in.armed || in.status.startsWith ("Receiving") || in.status.startsWith ("Bound"));

    const juce::String offText = in.devicesListed ? deviceOffWithDevices : deviceOff;
    const auto shown = in.notice.isNotEmpty() ? in.notice : in.deviceId.isEmpty() ? offText : in.status;

    auto text = shown;
    if (in.notice.isEmpty())
    {
        // The longer device-off text doesn't count as idle, so with devices listed it is shown
        // instead of the first-use hint.
        const auto idle = shown.isEmpty() || shown == MidiLearn::nothingReceived || shown == deviceOff;
        if (!in.armed && !in.mapped && idle)
            text = firstUseHint;
        else if (shown == deviceOff)
            text = {}; // once mappings exist, a missing device is not worth a word
    }

    // While armed, the armed row says what to do.
    if (text.isEmpty() || (in.armed && in.notice.isEmpty()))
        return {};

    const auto reference = in.notice.isNotEmpty() ? in.notice : in.deviceId.isNotEmpty() ? in.status : offText;
    line.text = text;
    // The first-use hint differs from the reference, which is why it gets no dot.
    line.dot = text == reference;
    return line;
}
} // namespace tamsic::midi
