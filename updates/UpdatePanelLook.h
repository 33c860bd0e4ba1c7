#pragma once

#include "updates/UpdateFacts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tamsic::updates
{
// The update panel's parts, in order, for a look to dress and place.
struct UpdatePanelParts
{
    juce::TextButton& close;
    juce::TextButton& download;
    juce::TextButton& later;
};

// A look the editor may install on the update panel in place of its plain glass card. Message thread.
class UpdatePanelLook
{
public:
    virtual ~UpdatePanelLook() = default;

    // Used by the panel and its buttons while the look is installed.
    virtual juce::LookAndFeel& lookAndFeel() = 0;
    // Styles the parts, once, when the look is installed.
    virtual void dressParts (UpdatePanelParts& parts) = 0;
    virtual int cardHeight (const UpdateFacts& facts) const = 0;
    // The panel's bounds inside the overlay area.
    virtual juce::Rectangle<int> cardBounds (juce::Rectangle<int> area, const UpdateFacts& facts) const = 0;
    // The bounds the panel should have now, given its parent's area and its current bounds.
    virtual juce::Rectangle<int> refitCard (juce::Rectangle<int> parentArea, juce::Rectangle<int> current,
                                            const UpdateFacts& facts) const = 0;
    virtual void layoutCard (juce::Rectangle<int> area, UpdatePanelParts& parts, const UpdateFacts& facts) = 0;
    virtual void paintCard (juce::Graphics& g, juce::Rectangle<int> area, const UpdateFacts& facts) = 0;
    // The overlay behind the open card.
    virtual void paintScrim (juce::Graphics& g, juce::Rectangle<int> area) = 0;
};
} // namespace tamsic::updates
