#pragma once

#include "family/Theme.h"
#include "family/ValueParsing.h"
#include "toolkit/ParameterValueEntry.h"

#include <functional>
#include <optional>

namespace tamsic::family
{

// The value box under a family knob: the number in bold with its unit beside it in a lighter ink,
// an underline on hover or focus, a dark edit field while typing and an alert outline with a mark
// when a typed value was refused. Typing, stepping and resetting are the base's. Message thread.
class ValueText : public brenn5::ui::ParameterValueEntry
{
public:
    using Format = std::function<Shown (float)>;
    using Parse = std::function<std::optional<float> (const juce::String&)>;

    ValueText (juce::RangedAudioParameter&, juce::String name, juce::String tooltip, tamsic::GuardedUndo*);

    // An empty format shows the parameter's own text; an empty parse reads it with
    // parseForParameter. Typed text and the range message are the number, a blank and the unit.
    void setShown (Format format, Parse parse);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Set by the owning knob on every layout.
    Theme theme;
    float valueSize = 15.0f;
    // The centre of the value text in the box's coordinates.
    juce::Point<float> anchor;

private:
    Format formatter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueText)
};

} // namespace tamsic::family
