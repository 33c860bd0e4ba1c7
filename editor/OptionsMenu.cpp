/*
 * Builds the options menu, whose items carry their own actions, and the theme the controller sheet
 * opens with.
 */
#include "editor/OptionsMenu.h"

#include "analyzer/Theme.h"

namespace wispel::ui
{

juce::PopupMenu optionsMenu (brenn5::ui::TooltipHost& tips, juce::Component& editor,
                             std::function<void()> openControllerSheet, std::function<void()> showShortcutSheet)
{
    juce::PopupMenu menu;
    // A menu window takes no look from its target; this one paints in the editor's.
    menu.setLookAndFeel (&editor.getLookAndFeel());
    menu.addSectionHeader ("OPTIONS");
    tips.addOptionsSection (menu, true);

    juce::PopupMenu::Item controller ("Controller...");
    // The menu can outlive the editor, so the action holds a SafePointer and tests it before
    // calling open. An empty function is skipped as well.
    controller.setAction (
        [safeEditor = juce::Component::SafePointer<juce::Component> (&editor), open = std::move (openControllerSheet)]
        {
            if (safeEditor != nullptr && open != nullptr)
                open();
        });
    menu.addItem (std::move (controller));

    tips.addShortcutsItem (menu, std::move (showShortcutSheet));
    return menu;
}

tamsic::midi::SheetTheme openingSheetTheme()
{
    // Starts from the type's defaults, so fields not set here keep them.
    tamsic::midi::SheetTheme theme;
    theme.accent = wispel::theme::light;
    theme.live = wispel::theme::light;
    theme.underline = 2.0f;
    return theme;
}

} // namespace wispel::ui
