/*
 * Draws a button as plain text and marks its state by colour and an underline. Painting and
 * idealWidth both take the text from shownText and the measurements from the current look, so a
 * parent that sizes the word by idealWidth leaves room for what is painted. The underline is as
 * wide as the text, not the component.
 */
#include "controller/ControllerWord.h"

#include <cmath>

namespace tamsic::midi
{
namespace
{
    constexpr float disabledAlpha = 0.35f;
    constexpr float underlineDrop = 11.0f; // below the middle of the word, design units
} // namespace

ControllerWord::ControllerWord (const juce::String& text, const juce::String& tooltip) : juce::Button (text)
{
    setTooltip (tooltip);
    setTitle (text);
    if (tooltip.isNotEmpty())
        setDescription (tooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

juce::String ControllerWord::shownText() const
{
    return displayText.isNotEmpty() ? displayText : getButtonText();
}

int ControllerWord::idealWidth() const
{
    const auto& l = currentLook();
    return (int)std::ceil (l.width (Role::word, shownText())) + l.units (2.0f);
}

void ControllerWord::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& l = currentLook();
    const auto& theme = l.theme;
    const auto enabled = isEnabled();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (false);
    const auto text = shownText();

    auto colour = (highlighted || down || on || focused) ? theme.textHi : (quiet ? theme.textDim : theme.textMid);
    const auto factor = enabled ? 1.0f : disabledAlpha;
    // The factor scales the colour's own alpha: an opaque 255 becomes 89 when disabled.
    colour = colour.withAlpha ((juce::uint8)juce::jmin (255, (int)std::nearbyint (colour.getAlpha() * factor)));
    l.draw (g, text, getLocalBounds(), Role::word, colour, justification);

    // A disabled word gets no underline, even when it is on.
    if (!enabled || !(on || focused))
        return;

    const auto w = juce::jmin ((int)std::ceil (l.width (Role::word, text)), getWidth());
    const auto thickness = juce::jmax (1, l.units (theme.underline));
    auto x = 0;
    if (justification.testFlags (juce::Justification::right))
        x = getWidth() - w;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = getWidth() / 2 - w / 2;
    // At scale 1 a height of 40 puts the underline at 31. In a low component it is held at the
    // bottom edge instead.
    const auto y = juce::jmin (getHeight() / 2 + l.units (underlineDrop), getHeight() - thickness);

    g.setColour (on ? theme.accent : theme.textDim);
    g.fillRect (x, y, w, thickness);
}
} // namespace tamsic::midi
