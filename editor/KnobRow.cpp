/*
 * Holds the table of main knobs and builds knobs from such entries. makeKnob gives a knob a
 * formatter that calls knobShown with the parameter's id, so the id alone picks the number form.
 * The table's order matters to callers that pair it with their own arrays by index.
 */
#include "editor/KnobRow.h"

#include <cmath>

namespace wispel::ui
{

namespace
{
    brenn5::ui::FeelSpec linearFeel (double coarse, double fine, double snapInterval, double detentRadius, double reset)
    {
        brenn5::ui::FeelSpec feel;
        feel.kind = 1;
        feel.coarseStep = coarse;
        feel.fineStep = fine;
        feel.origin = 0.0;
        feel.fineDragFactor = 0.1;
        feel.snapInterval = snapInterval;
        feel.snapTolerance = 0.15;
        feel.detentValue = 0.0;
        feel.detentRadius = detentRadius;
        feel.resetEnabled = true;
        feel.resetValue = reset;
        return feel;
    }

    const juce::String minus = juce::String::charToString (juce::juce_wchar (0x2212));
} // namespace

const std::array<KnobRowEntry, 4>& knobRow()
{
    // Built on the first call and kept until the program ends, so references to it stay valid. The
    // tooltips are split before a digit because a hex escape would take that digit as part of
    // itself.
    static const std::array<KnobRowEntry, 4> row{{
        {"amount", 84, "Amount",
         "AMOUNT \xe2\x80\x94 the target: how deep esses are reshaped toward the voice; 0\xe2\x80\x93"
         "150%. Shift = fine, double-click resets",
         linearFeel (5.0, 1.0, 0.0, 0.0, 100.0), 96.0f},
        {"range", 60, "Range",
         "RANGE \xe2\x80\x94 the hard depth cap; 0\xe2\x80\x93"
         "24 dB. Nothing ever exceeds it. Shift = fine, double-click resets",
         linearFeel (0.5, 0.1, 1.0, 0.35, 6.0), 216.0f},
        {"speed", 60, "Speed",
         "SPEED \xe2\x80\x94 trims the auto attack and release together; \xc2\xb1"
         "50%. Shift = fine, double-click resets",
         linearFeel (5.0, 1.0, 0.0, 0.0, 0.0), 572.0f},
        {"output", 60, "Output",
         "OUTPUT \xe2\x80\x94 output trim; \xc2\xb1"
         "12 dB. Shift = fine, double-click resets",
         linearFeel (0.5, 0.1, 1.0, 0.35, 0.0), 916.0f},
    }};
    return row;
}

tamsic::family::Shown knobShown (const juce::String& parameterId, float value)
{
    if (parameterId == "amount")
        return {juce::String (int (std::nearbyint (value))), "%"};

    if (parameterId == "speed")
    {
        const auto n = int (std::nearbyint (value));
        // The sign is chosen after rounding: 12.6 shows +13, while -0.4 shows a plain 0.
        return {n >= 1 ? "+" + juce::String (n) : n < 0 ? minus + juce::String (-n) : juce::String ("0"), "%"};
    }

    // Rounding comes before the sign test, so -0.04 shows 0.0 without a minus and -3.26 shows 3.3
    // with one.
    const auto tenths = std::round (double (value) * 10.0) / 10.0;
    return {(tenths < 0.0 ? minus : juce::String()) + juce::String (std::abs (tenths), 1), "dB"};
}

std::unique_ptr<tamsic::family::Knob> makeKnob (juce::Component& parent, juce::AudioProcessorValueTreeState& state,
                                                const tamsic::family::Theme& theme, const char* parameterId, int px,
                                                const char* caption, const char* tooltip, brenn5::ui::FeelSpec feel)
{
    tamsic::family::KnobSpec spec;
    spec.px = px;
    spec.label = caption;
    spec.tooltip = juce::String::fromUTF8 (tooltip);
    // The id is copied into the formatter, which therefore does not depend on the caller's pointer
    // later.
    spec.format = [id = juce::String (parameterId)] (float v) { return knobShown (id, v); };
    spec.feel = feel;
    spec.valueSize = 15.3f;

    // The caller owns the knob. The parent just refers to it, as with any JUCE child.
    auto knob = std::make_unique<tamsic::family::Knob> (state, parameterId, theme, std::move (spec));
    parent.addAndMakeVisible (*knob);
    return knob;
}

} // namespace wispel::ui
