/*
 * Feeds a table of inputs to statusLine and checks the words it returns and whether the dot beside
 * them is shown and live. A notice takes the place of the text the other inputs would give, yet
 * the status under it still decides whether the dot is live. Without a notice, the rows turn on
 * whether a device is chosen, whether devices are listed, and whether a control is armed or
 * mapped.
 */
#include "controller/StatusLine.h"

#include <gtest/gtest.h>

using tamsic::midi::StatusInputs;
using tamsic::midi::statusLine;

TEST (StatusLine, SaysWhatTheEngineDoesOrWhatToDoNext)
{
    const juce::String hint = "Pick a control, then Learn. Or right-click a control on the plugin.";
    const juce::String offWithDevices = "Device off. Choose a device to learn from it.";
    const juce::String saved = "Saved as the default for new instances.";
    struct Case
    {
        StatusInputs in; // notice, status, device, devices listed, armed, mapped
        juce::String text;
        bool dot, live;
    };
    // An armed row without a notice expects neither text nor dot, while the same status under a
    // notice expects the notice with a live dot. A "Receiving" status with no device chosen does
    // not count: that row expects the off text and a dot that is not live.
    const Case cases[] = {
        {{"", "Nothing received", "", false, false, false}, hint, false, false},
        {{"", "Nothing received", "", true, false, false}, offWithDevices, true, false},
        {{"", "Nothing received", "", false, false, true}, "", false, false},
        {{"", "Nothing received", "", true, false, true}, offWithDevices, true, false},
        {{"", "Nothing received", "keys", true, false, true}, "Nothing received", true, false},
        {{"", "Nothing received", "keys", true, false, false}, hint, false, false},
        {{"", "", "keys", true, false, false}, hint, false, false},
        {{"", "Receiving: CC 7", "keys", true, false, true}, "Receiving: CC 7", true, true},
        {{"", "Bound: CC 7, channel 1", "keys", true, false, true}, "Bound: CC 7, channel 1", true, true},
        {{"", "Receiving: CC 7", "", true, false, true}, offWithDevices, true, false},
        {{"", "Device unavailable: choose a device or rescan", "keys", false, false, false},
         "Device unavailable: choose a device or rescan",
         true,
         false},
        {{saved, "Default saved for new instances", "keys", true, false, true}, saved, true, false},
        {{saved, "Receiving: CC 3", "keys", true, false, true}, saved, true, true},
        {{saved, "Default saved for new instances", "", false, false, false}, saved, true, false},
        {{"", "Listening: move a controller", "keys", true, true, false}, "", false, false},
        {{saved, "Listening: move a controller", "keys", true, true, false}, saved, true, true},
    };

    for (const auto& c : cases)
    {
        const auto line = statusLine (c.in);
        const auto label = "notice '" + c.in.notice + "' status '" + c.in.status + "' device '" + c.in.deviceId + "'" +
                           (c.in.devicesListed ? " listed" : "") + (c.in.armed ? " armed" : "") +
                           (c.in.mapped ? " mapped" : "");
        EXPECT_EQ (line.text, c.text) << label;
        EXPECT_EQ (line.dot, c.dot) << label;
        // The live flag is masked by the dot, so the table leaves its value open where no dot is
        // shown.
        EXPECT_EQ (line.live && line.dot, c.live) << label;
    }
}
