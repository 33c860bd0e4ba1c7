#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tamsic::updates
{
// The small "UPDATE <version>" chip of the update notice: a glass chip with an accent dot at rest,
// an accent pill while hovered or pressed. Message thread.
class UpdateChip : public juce::Component
{
public:
    UpdateChip();

    // Called on every mouse release, wherever the mouse is.
    std::function<void()> onClick;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setColour (juce::Colour accent);

    // What the chip shows in `width` pixels: "UPDATE <version>", or "UPDATE" alone when that does
    // not fit beside the room the chip's art takes.
    static juce::String fittedText (const juce::String& text, float width, bool lit);
    static juce::Font font();

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::String text;
    juce::Colour colour;
    bool hover = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChip)
};
} // namespace tamsic::updates
