#pragma once

#include "analyzer/ExactKnob.h"
#include "toolkit/PacedAttachment.h"
#include "toolkit/glass/SegmentSelector.h"

#include <array>

namespace wispel::ui
{
// The card of secondary settings the editor opens over its lower right: threshold mode, latency
// mode and stereo detection selectors and six exact knobs. Knobs whose setting the current modes
// do not use are marked stored, with a note saying when they apply; the marks follow the modes
// whoever changes them. Built once with the editor and hidden until opened; hiding it ends every
// knob interaction. Message thread only.
class DrawerPanel : public juce::Component
{
public:
    explicit DrawerPanel (juce::AudioProcessorValueTreeState& state);
    ~DrawerPanel() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Marks OFFSET, ABS THR and LINK stored when the current modes do not use them.
    void updateStored();
    // Ends every knob's interaction, stopping if the drawer goes away meanwhile.
    void endInteraction();

    static constexpr int designWidth = 500;
    static constexpr int designHeight = 172;

    brenn5::glass::SegmentSelector thresholdSelector, latencySelector, detectSelector;
    ExactKnob offsetKnob, absThresholdKnob, linkKnob, attackKnob, releaseKnob, senseKnob;
    std::array<ExactKnob*, 6> knobs();

private:
    // The modes as the attachments last reported them (choice indices).
    float thresholdMode = 0.0f;
    float style = 2.0f;
    float latencyMode = 0.0f;
    float stereoMode = 0.0f;
    brenn5::ui::PacedAttachment thresholdModeAttachment, styleAttachment, latencyModeAttachment, stereoModeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawerPanel)
};
} // namespace wispel::ui
