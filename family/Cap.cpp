/*
 * Splits presses into two paths: a secondary press goes to `onSecondaryPress` and ends there,
 * while a primary one carries on into juce::Button. Mouse clicks arrive through mouseUp and those
 * posted by triggerClick through handleCommandMessage, and both hold a UserInputScope open while
 * the base class runs the click callbacks. Button state and focus changes meet in stateChanged,
 * which runs the owner's hook.
 */
#include "family/Cap.h"

namespace tamsic::family::detail
{

namespace
{
    // The mere presence of this property, whatever its value, makes paintButton draw the ring
    // without real focus.
    const juce::Identifier forceFocus{"b5ForceFocus"};

    // The landed rule for secondary clicks: the right button everywhere, Ctrl only on macOS, where
    // Ctrl-click is the secondary click (elsewhere Ctrl is the Command key).
    bool isSecondary (const juce::MouseEvent& e)
    {
        return e.mods.isPopupMenu();
    }

    bool toggles (const juce::Button& b)
    {
        return b.getClickingTogglesState() || b.isToggleable();
    }

    class CapAccessibility : public juce::AccessibilityHandler
    {
    public:
        // The role is settled once, when the handler is built, and a radio group wins over plain
        // toggling. A press uses triggerClick, which posts a message, so it reaches
        // handleCommandMessage later and still counts as user input.
        explicit CapAccessibility (Cap& c)
            : juce::AccessibilityHandler (c,
                                          c.getRadioGroupId() != 0 ? juce::AccessibilityRole::radioButton
                                          : toggles (c)            ? juce::AccessibilityRole::toggleButton
                                                                   : juce::AccessibilityRole::button,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&c] { c.triggerClick(); })),
              cap (c)
        {
        }

        juce::String getTitle() const override
        {
            const auto title = juce::AccessibilityHandler::getTitle();
            return title.isNotEmpty() ? title : cap.getButtonText();
        }

        juce::String getHelp() const override { return cap.getTooltip(); }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = juce::AccessibilityHandler::getCurrentState();
            if (toggles (cap))
            {
                state = state.withCheckable();
                if (cap.getToggleState())
                    state = state.withChecked();
            }
            return state;
        }

    private:
        Cap& cap;
    };
} // namespace

Cap::UserInputScope::UserInputScope (Cap& c) : cap (&c)
{
    // A count rather than a flag, so that nested scopes keep the depth above 0 until the outermost
    // one closes.
    ++c.userInputDepth;
}

Cap::UserInputScope::~UserInputScope()
{
    // A click callback may have deleted the cap; the pointer is then null and there is no count
    // left to lower.
    if (cap != nullptr)
        --cap->userInputDepth;
}

Cap::Cap (const juce::String& text) : juce::Button (text)
{
    setButtonText (text);
    setTitle (text);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Cap::~Cap() = default;

void Cap::stateChanged()
{
    if (onStateChanged)
    {
        // The copy keeps the callable alive while it runs, even if the hook replaces this member
        // or deletes the cap.
        const auto hook = onStateChanged;
        hook();
    }
}

void Cap::mouseDown (const juce::MouseEvent& e)
{
    if (isSecondary (e))
    {
        if (onSecondaryPress)
        {
            const auto hook = onSecondaryPress;
            hook (e);
        }
        return;
    }
    juce::Button::mouseDown (e);
}

void Cap::mouseDrag (const juce::MouseEvent& e)
{
    if (!isSecondary (e))
        juce::Button::mouseDrag (e);
}

void Cap::mouseUp (const juce::MouseEvent& e)
{
    // The base class was not told of the secondary press, so it is not told of the release either.
    if (isSecondary (e))
        return;
    const UserInputScope user (*this);
    juce::Button::mouseUp (e);
}

void Cap::handleCommandMessage (int commandId)
{
    const UserInputScope user (*this);
    juce::Button::handleCommandMessage (commandId);
}

void Cap::focusGained (juce::Component::FocusChangeType)
{
    repaint();
    stateChanged();
}

void Cap::focusLost (juce::Component::FocusChangeType)
{
    repaint();
    stateChanged();
}

std::unique_ptr<juce::AccessibilityHandler> Cap::createAccessibilityHandler()
{
    return std::make_unique<CapAccessibility> (*this);
}

void Cap::paintButton (juce::Graphics& g, bool, bool)
{
    if ((hasKeyboardFocus (true) || getProperties().contains (forceFocus)) && focusPainter)
        focusPainter (g);
}

void Cap::buttonStateChanged()
{
    stateChanged();
}

} // namespace tamsic::family::detail
