#pragma once

#include "toolkit/ShortcutSet.h"

#include <functional>

namespace wispel::ui
{

// What the editor's key rows do.
struct ShortcutActions
{
    // Latches listen mode 1, 2 or 3, or turns it off when it is on.
    std::function<void (int mode)> latchListen;
    std::function<void()> toggleDrawer;
    std::function<void()> learn;
    std::function<void()> toggleBypass;
    // Closes the inspect card, else the drawer.
    std::function<void()> close;
};

// Adds the editor's rows to `set`: the gestures of every control, of the spectrum pane and of the
// band fields, then the single keys with their actions. The modifier words follow the host's
// modifiers (hostModifiers), so they name the keys the sliders really answer to.
void addShortcutRows (brenn5::ui::ShortcutSet& set, const ShortcutActions& actions);

} // namespace wispel::ui
