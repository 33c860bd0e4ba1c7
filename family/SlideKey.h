#pragma once

#include "family/Cap.h"
#include "family/DeckPart.h"
#include "toolkit/WheelStepper.h"

#include <functional>

namespace tamsic::family
{

// A slide switch drawn from a "slide" region of the deck: one selected seat among several, picked
// by click, drag, wheel or the left and right arrows. Only picks report through onPick; a selection
// set by the program through select() is silent. Message thread.
class SlideKey : public juce::Component, public juce::SettableTooltipClient, public detail::DeckPart
{
public:
    SlideKey (Theme, juce::String setName, juce::String regionName, const juce::StringArray& words);
    ~SlideKey() override;

    // Selects a seat (clamped to the caps) and reports it when the selection changed.
    void pick (int index);
    // Selects a seat without reporting it.
    void select (int index);
    int getSelected() const noexcept { return selected; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    juce::OwnedArray<detail::Cap> caps;
    std::function<void (int)> onPick;

private:
    int selected = 0;
    brenn5::ui::WheelStepper wheel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlideKey)
};

} // namespace tamsic::family
