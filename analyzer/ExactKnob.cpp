/*
 * Joins a rotary slider and a text box into one control for a single parameter, with a caption
 * that can mark the value as stored. Both show the same value, but only one may be in use at a
 * time: each one's onBeforeGesture hook ends whatever the other is doing. endInteraction closes
 * both and runs when the knob is hidden or destroyed. The box shows the parameter value plus a
 * display offset and subtracts it again from typed text, so the two conversions must stay inverse.
 */
#include "analyzer/ExactKnob.h"

#include "analyzer/Theme.h"
#include "core/ParameterLayout.h"
#include "toolkit/ControllerContext.h"
#include "toolkit/NumberParsing.h"
#include "toolkit/RotaryConfig.h"
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPalette.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    using KnobPointer = juce::Component::SafePointer<ExactKnob>;

    const juce::Colour valueField{0xff0b1015};
    // Below this a shown value reads as 0, never as "-0.00".
    constexpr float zeroBelow = 0.005f;
    constexpr float storedSliderAlpha = 0.5f;
    constexpr float storedBoxAlpha = 0.65f;

    // The id has to exist in the state; there is no fallback, and the assertion checks it only in
    // debug builds.
    juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* parameter = state.getParameter (id);
        jassert (parameter != nullptr);
        return *parameter;
    }

    int scaled (float length, float s)
    {
        return juce::roundToInt (length * s);
    }
} // namespace

// Percent is the default, so a new parameter in another unit needs its own case here. The offset
// moves only the shown number, not the stored value.
ExactKnob::Display ExactKnob::displayFor (const juce::String& parameterId)
{
    if (parameterId == "absThreshold")
        return {"dBFS", wispel::params::absThresholdDisplayShift};

    if (parameterId == "range" || parameterId == "output" || parameterId == "thresholdOffset")
        return {"dB", 0.0f};

    return {"%", 0.0f};
}

ExactKnob::ExactKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      juce::String knobCaption, double resetValue, brenn5::ui::FeelSpec feel, bool isSideBySide)
    : valueBox (parameterOf (state, parameterId), knobCaption, knobCaption, nullptr), caption (knobCaption),
      sideBySide (isSideBySide)
{
    using M = juce::ModifierKeys;
    setName (caption);

    slider.getProperties().set (brenn5::ui::controllerParameterProperty, parameterId);
    brenn5::ui::configureRotary (slider, caption, resetValue, feel.resetEnabled);

    // Set before feel is copied, so that slider and box reset to the same value.
    feel.resetValue = resetValue;
    slider.feel = feel;
    // Velocity dragging whatever keys are held.
    slider.setVelocityModeParameters (0.85, 1, 0.05, false, brenn5::ui::velocitySwapModifiers);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    valueBox.captionOnTop = false;
    valueBox.setFeel (feel);

    const auto display = displayFor (parameterId);
    // display is captured by value because the functions outlive this constructor. With an offset
    // of 10, a value of -30 would show as -20.00, and typing -20 would give -30 back. Text that
    // does not parse yields no value.
    valueBox.setValueTextFunctions (
        [display] (float value)
        {
            auto shown = value + display.offset;
            if (std::abs (shown) < zeroBelow)
                shown = 0.0f;
            return juce::String (shown, 2) + " " + display.unit;
        },
        [display] (const juce::String& text) -> std::optional<float>
        {
            if (const auto number = brenn5::ui::parseNumberWithSuffix (text, display.unit))
                return *number - display.offset;
            return std::nullopt;
        });

    valueBox.setColours (valueField, brenn5::glass::textHi, wispel::theme::light);

    // Holds a weak pointer, so a call that arrives after the knob is gone does nothing.
    slider.onBeforeGesture = [safe = KnobPointer (this)]
    {
        if (safe != nullptr)
            safe->closeValueBox();
    };

    valueBox.onBeforeGesture = [safe = KnobPointer (this)]
    {
        if (safe != nullptr)
            safe->slider.endInteraction();
    };

    addAndMakeVisible (slider);
    addAndMakeVisible (valueBox);
    attachment = std::make_unique<brenn5::ui::PacedSliderAttachment> (*state.getParameter (parameterId), slider);
    // The attachment puts its own double-click return at the parameter's default in place.
    slider.setDoubleClickReturnValue (feel.resetEnabled, resetValue, M (M::altModifier));
}

ExactKnob::~ExactKnob()
{
    // Gestures end while the attachment still links slider and parameter; the attachment then goes
    // before the slider it refers to.
    endInteraction();
    attachment.reset();
}

void ExactKnob::closeValueBox()
{
    // Ending a gesture can run outside code that deletes this knob, so members are touched again
    // only if it is still there. endInteraction checks for the same reason.
    const KnobPointer safe (this);
    valueBox.closeGestureAndRepaint();

    if (safe != nullptr)
        valueBox.cancelEdit();
}

void ExactKnob::endInteraction()
{
    const KnobPointer safe (this);
    closeValueBox();

    if (safe != nullptr)
        slider.endInteraction();
}

void ExactKnob::setStored (bool isStored, const juce::String& note)
{
    stored = isStored;
    slider.setAlpha (stored ? storedSliderAlpha : 1.0f);
    valueBox.setAlpha (stored ? storedBoxAlpha : 1.0f);
    // Built from the slider's tooltip each time, so repeated calls do not pile up notes. The note
    // is ignored when nothing is stored.
    valueBox.setTooltip (slider.getTooltip() + (stored ? " Stored: " + note : juce::String()));
    repaint();
}

juce::String ExactKnob::captionText() const
{
    return stored ? caption + juce::String::fromUTF8 (" \xc2\xb7 STORED") : caption;
}

void ExactKnob::visibilityChanged()
{
    if (!isVisible())
        endInteraction();
}

void ExactKnob::paint (juce::Graphics& g)
{
    g.setColour (brenn5::glass::textDim);
    // The caption grows with the scale but does not go below 9.5, to stay readable on small
    // layouts.
    g.setFont (brenn5::brandFont (juce::jmax (9.5f, 9.5f * scale), true).withExtraKerningFactor (0.04f));
    g.drawText (captionText(), captionArea, juce::Justification::centred, true);
}

void ExactKnob::resized()
{
    const auto s = scale;
    const auto boxScale = juce::jlimit (0.75f, 2.5f, s);
    valueBox.scale = boxScale;
    valueBox.setEditorFont (brenn5::brandFont (14.0f * boxScale, false));

    const auto w = getWidth();
    const auto h = getHeight();
    const auto captionHeight = juce::jmin (h, scaled (15.0f, s));

    if (sideBySide)
    {
        const auto knobWidth = juce::jmin (w, scaled (42.0f, s));
        const auto boxHeight = scaled (24.0f, s);
        slider.setBounds (0, 0, knobWidth, h);
        captionArea = {knobWidth, 0, w - knobWidth, captionHeight};
        valueBox.setBounds (knobWidth, captionHeight + (h - captionHeight - boxHeight) / 2, w - knobWidth, boxHeight);
    }
    else
    {
        captionArea = {0, 0, w, captionHeight};
        // The box takes its height first and the knob gets the remainder. At scale 1, 120 by 100
        // gives a 15 high caption, a 61 high knob and a 100 by 24 box at x = 10, y = 76.
        const auto rest = h - captionHeight;
        const auto boxHeight = juce::jmin (rest, scaled (24.0f, s));
        const auto knobHeight = rest - boxHeight;
        const auto boxWidth = juce::jmin (w, scaled (100.0f, s));
        valueBox.setBounds ((w - boxWidth) / 2, captionHeight + knobHeight, boxWidth, boxHeight);
        slider.setBounds (0, captionHeight, w, knobHeight);
    }

    // Called directly because setBounds skips resized when the size is unchanged, while the box's
    // scale may still have changed.
    valueBox.resized();
    valueBox.repaint();
    valueBox.setTooltip (slider.getTooltip());
}
} // namespace wispel::ui
