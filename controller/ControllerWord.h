#pragma once

#include "controller/SheetLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tamsic::midi
{
// The clickable text that serves as every button of the controller sheet. It draws through a
// SheetLook it does not own (the fallback look until one is set); an underline marks it as chosen
// (in the accent colour) or focused (dim). Owned by its parent and never deletes itself.
class ControllerWord : public juce::Button
{
public:
    ControllerWord (const juce::String& text, const juce::String& tooltip);

    // The width the shown text needs, with a small margin.
    int idealWidth() const;
    // displayText when set, else the button text.
    juce::String shownText() const;

    const SheetLook* look = nullptr;
    juce::Justification justification = juce::Justification::centredLeft;
    // Rests in a dimmer colour.
    bool quiet = false;
    // Shown and measured instead of the button text, which stays the word's name for accessibility.
    juce::String displayText;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    const SheetLook& currentLook() const { return look != nullptr ? *look : SheetLook::fallback(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerWord)
};
} // namespace tamsic::midi
