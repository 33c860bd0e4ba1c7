#pragma once

#include "toolkit/CardPlacement.h"
#include "toolkit/TooltipStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace brenn5::ui
{
// The look of tooltip cards: sizes a card to its balanced text, places it beside what it
// explains (or around the mouse), and paints it in the style's colours, tinted to the face when
// the style asks. Its finders are installed by the card window. Message thread.
class TooltipCardLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // What a card explains, in face coordinates.
    struct Anchor
    {
        juce::Rectangle<int> bounds;
        // A slider, button or combo box.
        bool isControl = false;
        // Room kept clear above and below (a slider's value strips).
        float gap = 0.0f;
    };

    juce::Rectangle<int> getTooltipBounds (const juce::String& tip, juce::Point<int> position,
                                           juce::Rectangle<int> area) override;
    void drawTooltip (juce::Graphics&, const juce::String& tip, int width, int height) override;

    // Replaces the style and forgets the measured text and the face tint.
    void setStyle (const TooltipStyle& newStyle);
    const TooltipStyle& getStyle() const noexcept { return style; }

    std::function<std::optional<Anchor> (const juce::String& tip, juce::Point<int> position)> anchorFinder;
    std::function<std::vector<detail::Avoid> (juce::Rectangle<int> anchor)> avoidFinder;
    // The face's mean colour, or nothing while it cannot be computed.
    std::function<std::optional<juce::Colour>()> tintSource;

private:
    void measure (const juce::String& tip);
    TooltipStyle paintedStyle() const;

    TooltipStyle style;
    juce::String cachedText;
    float cachedWidth = 0.0f;
    std::optional<juce::Colour> resolvedTint;
};
} // namespace brenn5::ui
