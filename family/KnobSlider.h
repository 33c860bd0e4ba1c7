#pragma once

#include "toolkit/FeelSlider.h"

#include <functional>
#include <optional>

namespace tamsic::family
{

// The invisible round slider that turns a family knob: a feel slider that grabs only inside its
// inscribed circle, reports when its look may have changed, and can end a press from outside so
// that the rest of that press does nothing. Message thread.
class KnobSlider : public brenn5::ui::FeelSlider
{
public:
    KnobSlider() = default;

    enum State
    {
        rest = 0,
        hovered = 1,
        pressed = 2
    };

    // The "b5ForceState" property when it holds 0 or more; else pressed while a button is down on
    // it, hovered while the mouse is over it.
    int state() const;

    // Ends a wheel or key step gesture and a drag in progress at once.
    void endInteraction();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override {}
    void focusGained (juce::Component::FocusChangeType) override;
    void focusLost (juce::Component::FocusChangeType) override;

    // Run whenever the visual state may have changed.
    std::function<void()> onStateChanged;

private:
    void stateChanged();

    // MouseEvent cannot be assigned, so the last event of the current plain left press is re-made.
    std::optional<juce::MouseEvent> lastPress;
    bool pressHeld = false;
    // The press was ended from outside; its remaining drags and its release are ignored.
    bool pressEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

} // namespace tamsic::family
