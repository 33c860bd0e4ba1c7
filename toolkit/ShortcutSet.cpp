/*
 * Collects shortcut rows, builds the label for a single key press and decides whether a pressed
 * key belongs to a row. Labels are made once, when a row is added, while matching compares the key
 * presses themselves and ignores the label.
 */
#include "toolkit/ShortcutSet.h"

namespace brenn5::ui
{
namespace
{
    juce::String keyName (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();

        struct Named
        {
            int code;
            const char* name;
        };

        // These keys have no printable character of their own, so they are settled by code before
        // the text is tried. Both deleting keys read "DELETE".
        const Named named[] = {
            {juce::KeyPress::tabKey, "TAB"},
            {juce::KeyPress::returnKey, "ENTER"},
            {juce::KeyPress::escapeKey, "ESC"},
            {juce::KeyPress::spaceKey, "SPACE"},
            {juce::KeyPress::backspaceKey, "DELETE"},
            {juce::KeyPress::deleteKey, "DELETE"},
            {juce::KeyPress::upKey, "UP"},
            {juce::KeyPress::downKey, "DOWN"},
            {juce::KeyPress::leftKey, "LEFT"},
            {juce::KeyPress::rightKey, "RIGHT"},
        };

        for (const auto& n : named)
            if (code == n.code)
                return n.name;

        const auto text = key.getTextCharacter();

        // 33 is the first printable character after the space. The text goes before the code, so a
        // key with code '/' and text '?' is shown as "?".
        if (text >= 33)
            return juce::String::charToString (juce::CharacterFunctions::toUpperCase (text));

        // A key press made from a code alone has no text character: code 97 ends up here and gives
        // "A".
        if (code >= 33 && code <= 126)
            return juce::String::charToString (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)code));

        // The key alone: the modifiers already have their words.
        return juce::KeyPress (code).getTextDescription().toUpperCase();
    }

    juce::juce_wchar caseless (int code)
    {
        return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)code);
    }

    juce::String labelFor (const juce::KeyPress& key)
    {
        const auto modifiers = modifierWords (key.getModifiers());
        // Command with S reads "CMD S" on macOS and "CTRL S" elsewhere.
        return modifiers.isEmpty() ? keyName (key) : modifiers + " " + keyName (key);
    }
} // namespace

juce::String modifierWords (const juce::ModifierKeys& mods)
{
    // Where Command is the Ctrl key (everywhere but macOS) both bits are set for one key press.
    constexpr bool commandIsCtrl = juce::ModifierKeys::commandModifier == juce::ModifierKeys::ctrlModifier;
    juce::StringArray words;

    if (mods.isCommandDown() && !commandIsCtrl)
        words.add ("CMD");

    if (mods.isCtrlDown())
        words.add ("CTRL");

    if (mods.isAltDown())
        words.add ("ALT");

    if (mods.isShiftDown())
        words.add ("SHIFT");

    return words.joinIntoString (" ");
}

bool ShortcutSet::Row::matches (const juce::KeyPress& pressed) const
{
    if (action == nullptr || keys.isEmpty())
        return false;

    for (const auto& k : keys)
    {
        // A text character of 0 on either side means unknown and agrees with anything. When both
        // are known they must be equal, case included.
        const auto textAgrees = k.getTextCharacter() == 0 || pressed.getTextCharacter() == 0 ||
                                k.getTextCharacter() == pressed.getTextCharacter();
        const auto a = k.getKeyCode(), b = pressed.getKeyCode();
        // Codes 83 and 115, "S" and "s", both fold to 115 and agree. Larger codes must be equal,
        // as folding would treat them as letters.
        const auto codeAgrees = a == b || (a < 256 && b < 256 && caseless (a) == caseless (b));

        // The modifiers are compared as a whole, so Ctrl+Shift+S does not run a row for Ctrl+S.
        if (k.getModifiers() == pressed.getModifiers() && textAgrees && codeAgrees)
            return true;
    }

    return false;
}

ShortcutSet& ShortcutSet::add (const juce::KeyPress& key, const juce::String& description, std::function<void()> action)
{
    return add (juce::Array<juce::KeyPress>{key}, labelFor (key), description, std::move (action));
}

ShortcutSet& ShortcutSet::add (juce::Array<juce::KeyPress> keys, const juce::String& keysLabel,
                               const juce::String& description, std::function<void()> action)
{
    // The row takes the group as it is now; changing it later leaves earlier rows alone. The
    // values follow the order of Row's members.
    rows.push_back ({keysLabel, description, group, std::move (keys), std::move (action)});
    return *this;
}
} // namespace brenn5::ui
