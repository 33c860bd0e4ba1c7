#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tamsic::family::detail
{

// The invisible key over a deck-drawn picture: hit testing, hover and press state, keyboard focus,
// clicks from the mouse, the keyboard and accessibility clients, and the focus ring. The owner
// paints the key itself. While a user action is being delivered `userInputDepth` is above 0, so
// that the owner can tell a user's click from a toggle state set in code. Message thread.
class Cap : public juce::Button
{
public:
    explicit Cap (const juce::String& text);
    ~Cap() override;

    // Open while a user action is delivered to the cap; harmless when the cap goes away meanwhile.
    class UserInputScope
    {
    public:
        explicit UserInputScope (Cap&);
        ~UserInputScope();

    private:
        juce::Component::SafePointer<Cap> cap;

        JUCE_DECLARE_NON_COPYABLE (UserInputScope)
    };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void focusGained (juce::Component::FocusChangeType) override;
    void focusLost (juce::Component::FocusChangeType) override;
    void handleCommandMessage (int commandId) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void buttonStateChanged() override;

    // Run after the button state changes and when the focus comes or goes.
    std::function<void()> onStateChanged;
    // Draws the focus ring in the cap's coordinates.
    std::function<void (juce::Graphics&)> focusPainter;
    // A secondary press (the right button; on macOS also Ctrl) goes here and presses nothing.
    std::function<void (const juce::MouseEvent&)> onSecondaryPress;

    int userInputDepth = 0;

private:
    void stateChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Cap)
};

} // namespace tamsic::family::detail
