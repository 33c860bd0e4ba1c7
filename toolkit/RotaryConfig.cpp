/*
 * Gives a slider the shared knob behaviour and records the reset choice in its component
 * properties for later readers.
 */
#include "toolkit/RotaryConfig.h"

namespace brenn5::ui
{
const juce::Identifier configuredResetEnabled{"b5ResetEnabled"};
const juce::Identifier configuredResetValue{"b5ResetValue"};

void configureRotary (juce::Slider& slider, const juce::String& name, double resetValue, bool resetEnabled)
{
    using M = juce::ModifierKeys;

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // setTextBoxStyle repaints and refreshes the look only when something differs.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 22);
    slider.setVelocityBasedMode (true);
    // In order: sensitivity, pixel threshold, offset, and whether the modifier keys may swap the
    // mode.
    slider.setVelocityModeParameters (0.85, 1, 0.05, true, velocitySwapModifiers);

    if (resetEnabled)
        slider.setDoubleClickReturnValue (true, resetValue, M (M::altModifier));

    auto& properties = slider.getProperties();
    // Stored even when reset is off, so a reader can tell a refused reset from a slider that was
    // never configured.
    properties.set (configuredResetEnabled, resetEnabled);
    properties.set (configuredResetValue, resetValue);

    slider.setNumDecimalPlacesToDisplay (1);
    slider.setName (name);
    slider.setTitle (name);
    slider.setWantsKeyboardFocus (true);
}
} // namespace brenn5::ui
