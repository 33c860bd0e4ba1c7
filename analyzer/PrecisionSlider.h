#pragma once

#include "toolkit/FeelSlider.h"

#include <optional>

namespace wispel::ui
{
// The feel slider of the product's exact knobs. It closes any interaction still running (a wheel
// or key step gesture, a held drag) before it starts a new one, and whenever it is hidden or loses
// focus, so that it never holds more than one gesture and never leaves one open. Message thread.
class PrecisionSlider : public brenn5::ui::FeelSlider
{
public:
    PrecisionSlider() = default;
    ~PrecisionSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void focusLost (juce::Component::FocusChangeType) override;

    // Ends a step gesture at once and releases a held drag where the mouse last was.
    void endInteraction();

    bool isPressActive() const noexcept { return pressActive; }

private:
    void remember (const juce::MouseEvent&);

    // The left-button press still held, and its latest event.
    bool pressActive = false;
    std::optional<juce::MouseEvent> lastPress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrecisionSlider)
};
} // namespace wispel::ui
