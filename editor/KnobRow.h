#pragma once

#include "family/Knob.h"

#include <array>
#include <memory>

namespace wispel::ui
{

// One of the four main knobs: its parameter, size, caption, tooltip (UTF-8), stepping feel and
// design centre x; all four sit at knobRowY.
struct KnobRowEntry
{
    const char* parameterId;
    int px;
    const char* caption;
    const char* tooltip;
    brenn5::ui::FeelSpec feel;
    float centreX;
};

inline constexpr float knobRowY = 594.0f;

// Amount, range, speed and output, in the order they are built.
const std::array<KnobRowEntry, 4>& knobRow();

// The product's number form of a main knob's value: whole percent for amount, signed whole percent
// for speed, decibels with one decimal for the rest; minus signs are typographic except amount's.
tamsic::family::Shown knobShown (const juce::String& parameterId, float value);

// Builds a main knob with the product's number form, adds it to `parent` and makes it visible.
std::unique_ptr<tamsic::family::Knob> makeKnob (juce::Component& parent, juce::AudioProcessorValueTreeState& state,
                                                const tamsic::family::Theme& theme, const char* parameterId, int px,
                                                const char* caption, const char* tooltip, brenn5::ui::FeelSpec feel);

} // namespace wispel::ui
