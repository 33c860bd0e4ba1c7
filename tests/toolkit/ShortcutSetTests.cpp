/*
 * Checks how a ShortcutSet turns added shortcuts into rows, and how a row decides whether a
 * pressed key belongs to it. One form of add takes a single key and derives the label from it; the
 * other takes a list of keys, which may be empty, and a label written by the caller. The group is
 * plain state on the set, so it has to be assigned before the add calls it should apply to.
 */
#include "toolkit/ShortcutSet.h"

#include <gtest/gtest.h>

using brenn5::ui::ShortcutSet;
using juce::KeyPress;
using juce::ModifierKeys;

TEST (ShortcutSet, LabelsKeysWithOneWordPerModifierAndTheKeyName)
{
    // Command is the Ctrl key here, and both bits are set for it.
    const auto command = ModifierKeys::commandModifier == ModifierKeys::ctrlModifier ? "CTRL" : "CMD";

    struct Case
    {
        KeyPress key;
        juce::String label;
    };

    const Case cases[] = {
        {KeyPress ('b'), "B"},
        {KeyPress (KeyPress::leftKey, ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0),
         juce::String (command) + " SHIFT LEFT"},
        {KeyPress (KeyPress::escapeKey), "ESC"},
        {KeyPress (KeyPress::returnKey), "ENTER"},
        {KeyPress (KeyPress::spaceKey), "SPACE"},
        {KeyPress (KeyPress::tabKey), "TAB"},
        {KeyPress (KeyPress::backspaceKey), "DELETE"},
        {KeyPress (KeyPress::deleteKey), "DELETE"},
        {KeyPress ('/', ModifierKeys::shiftModifier, '?'), "SHIFT ?"},
        {KeyPress ('z', ModifierKeys::altModifier, 0), "ALT Z"},
        {KeyPress (KeyPress::F5Key), "F5"},
        {KeyPress (KeyPress::F5Key, ModifierKeys::shiftModifier, 0), "SHIFT F5"},
    };

    for (const auto& c : cases)
    {
        ShortcutSet set;
        set.add (c.key, "what it does", [] {});
        EXPECT_EQ (set.rows.back().keysLabel, c.label);
    }
}

TEST (ShortcutSet, ModifierWordsStandAloneForGestureLabels)
{
    EXPECT_EQ (brenn5::ui::modifierWords ({}), "");
    // The flags merge into one bit mask, so the order they are written in is lost; the words still
    // come out in a fixed order.
    EXPECT_EQ (brenn5::ui::modifierWords (
                   ModifierKeys (ModifierKeys::shiftModifier | ModifierKeys::altModifier | ModifierKeys::ctrlModifier)),
               "CTRL ALT SHIFT");
}

TEST (ShortcutSet, RowsTakeTheCurrentGroupInOrder)
{
    ShortcutSet set;
    set.group = "CONTROLS";
    set.add ({}, "Drag", "Turn a knob", nullptr);
    set.group = "VIEW";
    set.add (KeyPress ('?'), "Show shortcuts", [] {});

    // Stops the test if a row is missing, since the indexing below would then read past the end.
    ASSERT_EQ (set.rows.size(), 2u);
    EXPECT_EQ (set.rows[0].group, "CONTROLS");
    EXPECT_EQ (set.rows[0].keysLabel, "Drag");
    EXPECT_EQ (set.rows[0].description, "Turn a knob");
    EXPECT_EQ (set.rows[1].group, "VIEW");
}

TEST (ShortcutSet, MatchesSameModifiersAgreeingTextAndCaselessCodes)
{
    ShortcutSet set;
    set.add (KeyPress ('d'), "Duplicate", [] {});
    set.add ({KeyPress ('a', ModifierKeys::shiftModifier, 'A')}, "SHIFT A", "Select", [] {});
    set.add ({KeyPress ('x')}, "X", "Described only", nullptr);
    set.add ({}, "Drag", "No keys", [] {});
    // Bound after the last add, because a further row could make the vector reallocate and leave
    // both references dangling.
    const auto& d = set.rows[0];
    const auto& shiftA = set.rows[1];

    struct Case
    {
        const ShortcutSet::Row& row;
        KeyPress pressed;
        bool matches;
    };

    // A text character of 0 on either side does not block a match: 'd' stored without text accepts
    // a press carrying 'd', and the stored 'A' accepts a press with 0 but not one with 'b'. The
    // last two rows match nothing, one for its null action, the other for its empty key list.
    const Case cases[] = {
        {d, KeyPress ('D'), true},
        {d, KeyPress ('d', 0, 'd'), true},
        {d, KeyPress ('d', ModifierKeys::shiftModifier, 'D'), false},
        {d, KeyPress ('e'), false},
        {shiftA, KeyPress ('A', ModifierKeys::shiftModifier, 'A'), true},
        {shiftA, KeyPress ('a', ModifierKeys::shiftModifier, 0), true},
        {shiftA, KeyPress ('a', ModifierKeys::shiftModifier, 'b'), false},
        {shiftA, KeyPress ('a'), false},
        {set.rows[2], KeyPress ('x'), false},
        {set.rows[3], KeyPress ('x'), false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.row.matches (c.pressed), c.matches) << c.row.keysLabel << " / " << c.pressed.getTextDescription();

    // Codes from 256 up compare exactly.
    ShortcutSet arrows;
    arrows.add (KeyPress (KeyPress::leftKey), "Left", [] {});
    EXPECT_TRUE (arrows.rows[0].matches (KeyPress (KeyPress::leftKey)));
    EXPECT_FALSE (arrows.rows[0].matches (KeyPress (KeyPress::rightKey)));
}
