#pragma once

#include "tests/art/ArtTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// An editor-sized parent with the product's art set registered, so that deck controls find their
// regions ("style", "listen", "util") as in the editor.
struct DeckParent
{
    DeckParent()
    {
        registerProductSet (tamsic::family::art::Store::get());
        editor.setBounds (0, 0, 1100, 680);
    }

    // Places a deck control over the editor at `scale` (editor width / 1100).
    template <typename Control>
    Control& place (Control& control, float scale = 1.0f)
    {
        editor.setBounds (0, 0, juce::roundToInt (1100 * scale), juce::roundToInt (680 * scale));
        if (control.getParentComponent() != &editor)
            editor.addAndMakeVisible (control);
        control.setBounds (control.placeOn (editor.getLocalBounds()));
        control.resized();
        return control;
    }

    juce::Component editor;
};
} // namespace testing_support
