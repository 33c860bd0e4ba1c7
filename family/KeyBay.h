#pragma once

#include "family/Cap.h"
#include "family/DeckPart.h"

#include <functional>

namespace tamsic::family
{

// A row or column of keys drawn from a "bay" region of the deck, each lit, hovered or pressed as a
// patch of the deck. Which keys are lit is `litMask`; the mode decides how user clicks change it.
// Toggles set on the caps in code never report. Message thread.
class KeyBay : public juce::Component, public detail::DeckPart
{
public:
    enum Mode
    {
        // One key always lit: a click lights the clicked key alone; key 0 starts lit.
        oneLit = 0,
        // At most one lit: a click lights the clicked key alone, or unlights it when it was lit.
        atMostOneLit = 1,
        // Independent keys: each user click is reported with its key's state.
        independent = 2
    };

    KeyBay (Theme, juce::String setName, juce::String regionName, const juce::StringArray& words, Mode);

    // Sets the caps' toggle states from litMask, silently; nothing while disabled.
    void syncKeys();
    void picked (int index);

    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // The slice of the region that key j's patch may cover, in the bay's pixels; `down` is the mask
    // of the keys drawn down.
    juce::Rectangle<int> sliceOf (int j, juce::uint32 down) const;

    // Modes 0 and 1: a key was lit by the user (its index) or all were unlit (-1).
    std::function<void (int)> onPick;
    // Mode 2: a key was clicked by the user (its index and state).
    std::function<void (int, bool)> onKey;

    const Mode mode;
    juce::OwnedArray<detail::Cap> caps;
    juce::uint32 litMask = 0;

private:
    void clicked (int index);
    juce::uint32 keyBits (int count) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBay)
};

} // namespace tamsic::family
