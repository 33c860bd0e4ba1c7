/*
 * Fills a shortcut set with the sheet's rows, group by group. Rows added through gesture carry no
 * key and no action and only describe what the mouse or a control does, while rows added through
 * key tie a press to one of the caller's actions. set.group is assigned ahead of the rows it
 * heads, so moving a row past an assignment changes its group.
 */
#include "editor/ShortcutRows.h"

#include "toolkit/HostModifiers.h"

namespace wispel::ui
{

void addShortcutRows (brenn5::ui::ShortcutSet& set, const ShortcutActions& actions)
{
    // The fine and reset modifiers are looked up, not spelled out, so the wording follows what
    // hostModifiers reports.
    const auto& modifiers = brenn5::ui::hostModifiers();
    const auto gesture = [&set] (const juce::String& keys, const char* description)
    { set.add ({}, keys, description, nullptr); };

    set.group = "CONTROLS";
    gesture ("Drag", "Adjust");
    gesture (brenn5::ui::modifierWords (modifiers.fine) + " + drag", "Fine adjust, 10x finer");
    gesture ("Wheel", "Step on the parameter grid");
    gesture ("SHIFT + wheel", "Fine steps");
    gesture ("Double-click", "Reset to default; value box: type an exact value");
    gesture (brenn5::ui::modifierWords (modifiers.reset) + " + click", "Reset to default");
    gesture ("ARROWS", "Nudge one grid step; SHIFT = fine");

    set.group = "Wispel: mouse";
    gesture ("Drag band", "Move both edges, the band's width kept");
    gesture ("Drag band edge", "Move that edge alone");
    gesture ("Click band", "Show exact LOW / HIGH fields (Hz or kHz)");
    gesture ("SHIFT + drag band", "Fine, 0.25x (band and edges)");
    gesture ("Wheel over band", "Widen / narrow around the centre; SHIFT = fine");
    gesture ("Double-click band", "Reset the band to 4.5k / 10k");
    gesture ("Click an ess", "Freeze its inspect card");

    set.group = "Wispel: keys";
    gesture ("Band Left / Right", "Move selected edge or body; Shift = fine");
    gesture ("Band Enter / Escape", "Type selected edge / close band values");

    // Plain key codes with no text character, so a press matches whatever its modifiers type.
    const auto key = [&set] (int code, const juce::String& description, std::function<void()> action)
    { set.add (juce::KeyPress (code, juce::ModifierKeys(), 0), description, std::move (action)); };

    const char* const listenModes[] = {"Band", "Voice", "Removed"};
    for (int mode = 1; mode <= 3; ++mode)
    {
        std::function<void()> latch;
        // An absent listen action leaves latch empty. Wrapping it anyway would make a function
        // that looks callable but throws when pressed.
        if (actions.latchListen != nullptr)
            latch = [listen = actions.latchListen, mode] { listen (mode); };

        // Modes count from 1 and the names from 0: mode 2 gives key '2' and "Voice".
        key ('0' + mode, juce::String ("Listen ") + listenModes[mode - 1] + " (the same key again returns to off)",
             std::move (latch));
    }

    key ('d', "Show or hide the drawer", actions.toggleDrawer);
    key ('l', "LEARN: place the band from the last seconds", actions.learn);
    key ('b', "Toggle bypass", actions.toggleBypass);
    key (juce::KeyPress::escapeKey, "Close the inspect card, the drawer or this sheet", actions.close);
    // Text only, with no key bound here; the editor's keyPressed hands routeKey the call that
    // opens the sheet.
    gesture ("?", "Open this shortcut sheet");
}

} // namespace wispel::ui
