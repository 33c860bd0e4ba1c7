#pragma once

#include "family/ValueParsing.h"
#include "toolkit/FeelSpec.h"

#include <functional>
#include <optional>

namespace tamsic::family
{

// The recipe of one family knob. Offsets of 0 take the standard places for the knob size.
struct KnobSpec
{
    // Size in design pixels; picks the knob art of that size.
    int px = 60;
    // Empty: the parameter's name.
    juce::String label;
    // Empty: the caption.
    juce::String tooltip;
    // Empty: the parameter's own text.
    std::function<Shown (float)> format;
    // Empty: parseForParameter.
    std::function<std::optional<float> (const juce::String&)> parse;
    // None: steps of a twentieth of the range, fine steps of a hundredth, reset to the default.
    std::optional<brenn5::ui::FeelSpec> feel;
    // Design pixels from the knob centre to the middle of the caption (negative is above) and of
    // the value box.
    float captionOffset = 0.0f;
    float valueOffset = 0.0f;
    float captionSize = 13.0f;
    float valueSize = 15.0f;
    bool showCaption = true;
    bool showValue = true;

    float effectiveCaptionOffset() const noexcept
    {
        return captionOffset != 0.0f ? captionOffset : px < 56 ? -50.0f : -62.0f;
    }
    float effectiveValueOffset() const noexcept { return valueOffset != 0.0f ? valueOffset : px < 56 ? 50.0f : 62.0f; }
};

} // namespace tamsic::family
