#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brenn5::ui
{
// Turns wheel movement into whole steps: 0.06 of smooth (trackpad) movement per step, at least one
// step per notch. Leftover smooth movement is dropped after a pause of more than 500 ms or a
// change of direction.
struct WheelStepper
{
    // The signed number of whole steps this event makes; a positive vertical delta is positive.
    int step (const juce::MouseWheelDetails& wheel, juce::Time eventTime);

    float remainder = 0.0f;
    juce::int64 lastTime = 0;
};
} // namespace brenn5::ui
