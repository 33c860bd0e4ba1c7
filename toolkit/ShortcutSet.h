#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brenn5::ui
{
// An editor's keyboard shortcuts and mouse gestures, listed once: the key handler runs the
// first matching row's action and the shortcut sheet shows the same rows. Message thread.
class ShortcutSet
{
public:
    struct Row
    {
        // Words separated by single spaces.
        juce::String keysLabel;
        juce::String description;
        juce::String group;
        // Empty for a row that only explains a gesture.
        juce::Array<juce::KeyPress> keys;
        std::function<void()> action;

        // Same modifiers, agreeing text characters and the same key code (case ignored below
        // 256); never for a row without keys or action.
        bool matches (const juce::KeyPress& pressed) const;
    };

    // A row for one key press, labelled with the words "CMD", "CTRL", "ALT", "SHIFT" for the
    // modifiers held and the key's name.
    ShortcutSet& add (const juce::KeyPress& key, const juce::String& description, std::function<void()> action);
    ShortcutSet& add (juce::Array<juce::KeyPress> keys, const juce::String& keysLabel, const juce::String& description,
                      std::function<void()> action);

    // The group of the rows added from now on.
    juce::String group;
    std::vector<Row> rows;
};

// The words "CMD", "CTRL", "ALT", "SHIFT" for the modifiers held, in that order, joined by single
// spaces; where Command is the Ctrl key it reads "CTRL". Empty when none is held.
juce::String modifierWords (const juce::ModifierKeys& modifiers);
} // namespace brenn5::ui
