#pragma once

#include "controller/ControllerSheet.h"
#include "toolkit/ShortcutSet.h"
#include "toolkit/ShortcutSheet.h"

#include <functional>
#include <memory>

namespace wispel::ui
{

// The parts of the editor a key press can go to.
struct KeyRoute
{
    // Empty until the sheet is first opened.
    tamsic::midi::ControllerSheet* controllerSheet = nullptr;
    brenn5::ui::ShortcutSheet* shortcutSheet = nullptr;
    const brenn5::ui::ShortcutSet* shortcuts = nullptr;
    std::function<void()> showShortcutSheet;
};

// The editor's key handling; true when the key was used. An open controller sheet takes every key
// but Tab (Escape closes it); a focused text field keeps its typing; an open shortcut sheet closes on
// Escape and lets the rest pass; '?', whatever the modifiers, opens the shortcut sheet; anything else
// runs the first row that matches. Message thread.
bool routeKey (const juce::KeyPress& key, const KeyRoute& route);

} // namespace wispel::ui
