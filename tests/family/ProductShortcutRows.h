#pragma once

#include "toolkit/ShortcutSet.h"

namespace testing_support
{
// The product editor's shortcut rows outside Pro Tools: three groups of 7, 7 and 10 rows, keys
// without actions (the look reads only the labels, descriptions and groups).
inline brenn5::ui::ShortcutSet productShortcutRows()
{
    brenn5::ui::ShortcutSet set;
    const auto row = [&set] (const char* keys, const char* description)
    { set.add ({}, juce::String::fromUTF8 (keys), juce::String::fromUTF8 (description), nullptr); };

    set.group = "CONTROLS";
    row ("Drag", "Adjust");
    row ("SHIFT + drag", "Fine adjust, 10x finer");
    row ("Wheel", "Step on the parameter grid");
    row ("SHIFT + wheel", "Fine steps");
    row ("Double-click", "Reset to default; value box: type an exact value");
    row ("CMD + click", "Reset to default");
    row ("ARROWS", "Nudge one grid step; SHIFT = fine");

    set.group = "Wispel: mouse";
    row ("Drag band", "Move both edges, the band's width kept");
    row ("Drag band edge", "Move that edge alone");
    row ("Click band", "Show exact LOW / HIGH fields (Hz or kHz)");
    row ("SHIFT + drag band", "Fine, 0.25x (band and edges)");
    row ("Wheel over band", "Widen / narrow around the centre; SHIFT = fine");
    row ("Double-click band", "Reset the band to 4.5k / 10k");
    row ("Click an ess", "Freeze its inspect card");

    set.group = "Wispel: keys";
    row ("Band Left / Right", "Move selected edge or body; Shift = fine");
    row ("Band Enter / Escape", "Type selected edge / close band values");
    for (const auto* mode : {"Band", "Voice", "Removed"})
        set.add (juce::KeyPress ('1' + (int)set.rows.size() - 16),
                 juce::String ("Listen ") + mode + " (the same key again returns to off)", [] {});
    set.add (juce::KeyPress ('d'), "Show or hide the drawer", [] {});
    set.add (juce::KeyPress ('l'), "LEARN: place the band from the last seconds", [] {});
    set.add (juce::KeyPress ('b'), "Toggle bypass", [] {});
    set.add (juce::KeyPress (juce::KeyPress::escapeKey), "Close the inspect card, the drawer or this sheet", [] {});
    row ("?", "Open this shortcut sheet");
    return set;
}
} // namespace testing_support
