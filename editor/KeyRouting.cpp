/*
 * Offers a key press to its possible takers in a fixed order of priority, and the first branch
 * that applies decides the result.
 */
#include "editor/KeyRouting.h"

namespace wispel::ui
{

bool routeKey (const juce::KeyPress& key, const KeyRoute& route)
{
    const auto code = key.getKeyCode();

    // Asked before the focus check, so Escape closes the sheet even while a text field has the
    // focus.
    if (auto* sheet = route.controllerSheet; sheet != nullptr && sheet->isVisible())
    {
        if (code == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown())
        {
            sheet->close();
            return true;
        }

        // Tab still moves the focus through the sheet's fields and words.
        return code != juce::KeyPress::tabKey;
    }

    // Placed ahead of '?' and the rows, so typed characters do not trigger shortcuts.
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    if (auto* sheet = route.shortcutSheet; sheet != nullptr && sheet->isVisible())
    {
        // Returning here also keeps the rows quiet while the sheet is open.
        if (code != juce::KeyPress::escapeKey)
            return false;

        sheet->close();
        return true;
    }

    if (key.getTextCharacter() == '?')
    {
        if (route.showShortcutSheet != nullptr)
            route.showShortcutSheet();
        return true;
    }

    if (route.shortcuts == nullptr)
        return false;

    for (const auto& row : route.shortcuts->rows)
    {
        if (row.matches (key))
        {
            row.action();
            return true;
        }
    }

    return false;
}

} // namespace wispel::ui
