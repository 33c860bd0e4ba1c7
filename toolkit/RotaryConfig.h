#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brenn5::ui
{
// The standard set-up of a rotary knob slider: horizontal-vertical drag, an editable 72 x 22 text
// box below, velocity dragging that Ctrl, Alt or Command swaps, one decimal place, the name as
// component name and accessibility title, keyboard focus and, when resetEnabled, a double-click
// or Alt-click return to resetValue. The reset choice is also kept on the slider, so that a
// FeelSlider keeps it when a parameter attachment later installs its own.
void configureRotary (juce::Slider& slider, const juce::String& name, double resetValue, bool resetEnabled);

// The keys that swap a configured slider's velocity dragging, where it lets a key swap it at all.
inline constexpr auto velocitySwapModifiers = (juce::ModifierKeys::Flags) (
    juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);

// The component properties the configured reset is kept under.
extern const juce::Identifier configuredResetEnabled;
extern const juce::Identifier configuredResetValue;
} // namespace brenn5::ui
