#pragma once

#include "controller/SheetLook.h"
#include "toolkit/TooltipHost.h"

#include <functional>

namespace wispel::ui
{

// The options key's menu: the tooltip and update-check switches, the controller sheet and the
// shortcut sheet. Each item acts by itself and does nothing once `editor` is gone, so the menu
// needs no result callback. Built anew on every opening. Message thread.
juce::PopupMenu optionsMenu (brenn5::ui::TooltipHost& tips, juce::Component& editor,
                             std::function<void()> openControllerSheet, std::function<void()> showShortcutSheet);

// The controller sheet's theme on every opening: the glass colours with the product accent as the
// accent and the live colour, and heavier underlines.
tamsic::midi::SheetTheme openingSheetTheme();

} // namespace wispel::ui
