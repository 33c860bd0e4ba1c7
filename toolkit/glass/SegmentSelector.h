#pragma once

#include "toolkit/PacedAttachment.h"
#include "toolkit/WheelStepper.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace brenn5::glass
{
// A row (or column) of labelled segments bound to a choice parameter: a recessed glass track with
// the selected segment lit as a wet pill and an optional caption above. Click, wheel and arrow
// keys change the choice, each change one complete host gesture. Message thread only.
class SegmentSelector : public juce::Component, public juce::SettableTooltipClient
{
public:
    SegmentSelector (juce::RangedAudioParameter& parameter, const juce::StringArray& labels, bool vertical,
                     juce::String caption);
    ~SegmentSelector() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (juce::Component::FocusChangeType) override;
    void focusLost (juce::Component::FocusChangeType) override;

    // The track the segments share, in local coordinates.
    juce::Rectangle<float> getTrack() const;
    // The segment at a local point, or -1 outside the track.
    int segmentAt (juce::Point<float> p) const;

    int getSelected() const noexcept { return selected; }
    int getHovered() const noexcept { return hovered; }

    juce::Colour baseColour{0xffff4a2b};
    juce::Colour lightColour{0xffff7d57};

private:
    juce::Rectangle<float> segmentBounds (int index) const;
    int lastIndex() const noexcept { return juce::jmax (0, labels.size() - 1); }
    void choose (int index);

    juce::StringArray labels;
    bool vertical;
    juce::String caption;
    int selected = 0;
    int hovered = -1;
    // The wheel rule with wall-clock time instead of the event's.
    brenn5::ui::WheelStepper wheel;
    brenn5::ui::PacedAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentSelector)
};
} // namespace brenn5::glass
