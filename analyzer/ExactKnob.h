#pragma once

#include "analyzer/PrecisionSlider.h"
#include "toolkit/FeelSpec.h"
#include "toolkit/PacedAttachment.h"
#include "toolkit/ParameterValueEntry.h"

#include <memory>

namespace wispel::ui
{
// A small product knob with a caption and a typed value box, both bound to one host parameter.
// Its value texts carry the parameter's unit and display shift ("absThreshold" shows 38 dB lower,
// as dBFS). A "stored" knob (kept but not used in the current mode) is dimmed and says so, and
// stays usable. Only one of slider and box ever holds a gesture: each makes the other let go
// before it begins. The owner sets `scale`, then lays it out. Message thread only.
class ExactKnob : public juce::Component
{
public:
    ExactKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String caption,
               double resetValue, brenn5::ui::FeelSpec feel, bool sideBySide);
    ~ExactKnob() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Dims the knob and adds the note to its value box tooltip; the knob stays usable.
    void setStored (bool isStored, const juce::String& note);
    bool isStored() const noexcept { return stored; }

    // Ends the box's step gesture, closes its editing without committing and ends the slider's
    // interaction.
    void endInteraction();

    PrecisionSlider& getSlider() noexcept { return slider; }
    brenn5::ui::ParameterValueEntry& getValueBox() noexcept { return valueBox; }
    juce::Rectangle<int> getCaptionArea() const noexcept { return captionArea; }
    // The text painted in the caption area.
    juce::String captionText() const;

    // The unit and the offset between stored and shown values of a parameter.
    struct Display
    {
        juce::String unit;
        float offset = 0.0f;
    };
    static Display displayFor (const juce::String& parameterId);

    // UI scale, given by the owner before resized().
    float scale = 1.0f;

private:
    // Leaves the box's text editing without committing what was typed.
    void closeValueBox();

    PrecisionSlider slider;
    brenn5::ui::ParameterValueEntry valueBox;
    juce::String caption;
    juce::Rectangle<int> captionArea;
    bool sideBySide;
    bool stored = false;
    std::unique_ptr<brenn5::ui::PacedSliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExactKnob)
};
} // namespace wispel::ui
