#pragma once

#include "art/KnobSprite.h"
#include "family/KnobSlider.h"
#include "family/KnobSpec.h"
#include "family/Theme.h"
#include "family/ValueText.h"
#include "toolkit/PacedAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace tamsic::family
{

// A family knob bound to one parameter: a caption, the knob picture from the art store with a glow
// that follows the pointer, and a value box that takes typed values. An invisible round slider does
// the turning. The picture never waits: a frame still rendering is stood in for and the store
// repaints the knob when it is ready. The editor sets `scale` and `centre`, then the bounds from
// boundsFor. Message thread.
class Knob : public juce::Component, private juce::Slider::Listener
{
public:
    Knob (juce::AudioProcessorValueTreeState&, const juce::String& parameterId, Theme, KnobSpec);
    ~Knob() override;

    // The knob's bounds in the parent's pixels for a knob centred at designCentre (design units).
    static juce::Rectangle<int> boundsFor (const KnobSpec&, const Theme&, juce::Point<float> designCentre, float scale);

    // The side of the knob picture's cell in design pixels: the art's frame size, 1.5 px without art.
    static float frameSize (const KnobSpec&, const Theme&);

    // Asks the art store for the current frame ahead of the knob's first paint.
    void prepare();
    // Ends a drag, wheel or key steps and typing at once.
    void endInteraction();

    // The frame the picture shows for the slider's current value, or none without knob art.
    std::optional<int> currentFrame();
    // The centre of the picture in the knob's coordinates.
    juce::Point<float> pictureCentre() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    const Theme theme;
    const KnobSpec spec;
    juce::RangedAudioParameter& parameter;
    KnobSlider slider;
    ValueText valueText;

    float scale = 1.0f;
    // In the parent's coordinates.
    std::optional<juce::Point<float>> centre;
    // The pixels the picture covers, set by resized.
    juce::Rectangle<int> spriteArea;

private:
    void sliderValueChanged (juce::Slider*) override;
    art::Glow glowFor (int state) const;

    const juce::String caption;
    std::unique_ptr<brenn5::ui::PacedSliderAttachment> attachment;
    art::KnobSprite sprite;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace tamsic::family
