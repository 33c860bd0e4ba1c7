/*
 * Checks the shortcut table that addShortcutRows builds: its texts and order, the modifier words
 * that change with the host, and which key press runs which action. Every test gets its rows from
 * rowsFor and reads labels or matches presses against them. Two of the tests address rows by
 * position, so adding or moving a row means updating the expected table and the indices 1, 5 and
 * 16 to 22 together.
 */
#include "editor/ShortcutRows.h"

#include "toolkit/HostModifiers.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>

using juce::KeyPress;
using juce::ModifierKeys;

namespace
{
// Where Command is the Ctrl key its word is CTRL.
const juce::String command = ModifierKeys::commandModifier == ModifierKeys::ctrlModifier ? "CTRL" : "CMD";

// Builds the rows as they would be for one kind of host. The host setting lasts only for this
// call, so the modifier words have to be put into the labels while the rows are added; the tests
// read them after the setting has ended. Tests that leave out the actions only read the rows and
// never run them.
brenn5::ui::ShortcutSet rowsFor (bool isProTools, const wispel::ui::ShortcutActions& actions = {})
{
    const brenn5::ui::ScopedHostModifiers host (isProTools);
    brenn5::ui::ShortcutSet set;
    wispel::ui::addShortcutRows (set, actions);
    return set;
}
} // namespace

TEST (ShortcutRows, GroupsLabelsAndDescriptionsOfTheSheet)
{
    struct Row
    {
        const char* group;
        juce::String keys;
        const char* description;
    };
    // Indices 0 to 6 are CONTROLS, 7 to 13 the mouse group and 14 to 23 the keys group. The checks
    // below depend on this order.
    const Row expected[] = {
        {"CONTROLS", "Drag", "Adjust"},
        {"CONTROLS", "SHIFT + drag", "Fine adjust, 10x finer"},
        {"CONTROLS", "Wheel", "Step on the parameter grid"},
        {"CONTROLS", "SHIFT + wheel", "Fine steps"},
        {"CONTROLS", "Double-click", "Reset to default; value box: type an exact value"},
        // The reset click is the Command key, named as this platform names it.
        {"CONTROLS", command + " + click", "Reset to default"},
        {"CONTROLS", "ARROWS", "Nudge one grid step; SHIFT = fine"},
        {"Wispel: mouse", "Drag band", "Move both edges, the band's width kept"},
        {"Wispel: mouse", "Drag band edge", "Move that edge alone"},
        {"Wispel: mouse", "Click band", "Show exact LOW / HIGH fields (Hz or kHz)"},
        {"Wispel: mouse", "SHIFT + drag band", "Fine, 0.25x (band and edges)"},
        {"Wispel: mouse", "Wheel over band", "Widen / narrow around the centre; SHIFT = fine"},
        {"Wispel: mouse", "Double-click band", "Reset the band to 4.5k / 10k"},
        {"Wispel: mouse", "Click an ess", "Freeze its inspect card"},
        {"Wispel: keys", "Band Left / Right", "Move selected edge or body; Shift = fine"},
        {"Wispel: keys", "Band Enter / Escape", "Type selected edge / close band values"},
        {"Wispel: keys", "1", "Listen Band (the same key again returns to off)"},
        {"Wispel: keys", "2", "Listen Voice (the same key again returns to off)"},
        {"Wispel: keys", "3", "Listen Removed (the same key again returns to off)"},
        {"Wispel: keys", "D", "Show or hide the drawer"},
        {"Wispel: keys", "L", "LEARN: place the band from the last seconds"},
        {"Wispel: keys", "B", "Toggle bypass"},
        {"Wispel: keys", "ESC", "Close the inspect card, the drawer or this sheet"},
        {"Wispel: keys", "?", "Open this shortcut sheet"},
    };
    const auto rows = rowsFor (false).rows;
    // Has to stop the test on a mismatch, since the loop uses the row index on the expected array
    // and would read past its end if there were more rows.
    ASSERT_EQ (rows.size(), std::size (expected));

    // Rows without a key press are there to be read: "Band Left / Right" at 14 and "?" at 23 have
    // labels but expect zero keys, while "1" at 16 and "ESC" at 22 expect one.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].keysLabel, expected[i].keys) << i;
        EXPECT_EQ (rows[i].description, expected[i].description) << i;
        EXPECT_EQ (rows[i].group, expected[i].group) << i;
        // Only the seven single keys trigger anything, with no modifiers.
        EXPECT_EQ (rows[i].keys.size(), i >= 16 && i <= 22 ? 1 : 0) << i;
        for (const auto& k : rows[i].keys)
            EXPECT_EQ (k.getModifiers(), ModifierKeys()) << i;
    }
}

TEST (ShortcutRows, ModifierWordsFollowTheHost)
{
    struct Case
    {
        bool isProTools;
        juce::String fine, reset;
    };
    // With the flag set, fine drag moves from Shift to the Command key and reset moves from
    // Command to Alt, so the two gestures never share a modifier. Where Command is Ctrl, row 1
    // then reads "CTRL + drag" and row 5 "ALT + click".
    const Case cases[] = {{false, "SHIFT + drag", command + " + click"}, {true, command + " + drag", "ALT + click"}};

    for (const auto& c : cases)
    {
        const auto rows = rowsFor (c.isProTools).rows;
        EXPECT_EQ (rows[1].keysLabel, c.fine) << c.isProTools;
        EXPECT_EQ (rows[5].keysLabel, c.reset) << c.isProTools;
    }
}

TEST (ShortcutRows, EachKeyRunsItsOwnAction)
{
    // Counts runs per action name. The lambdas hold it by reference, so it must live as long as
    // the set that stores them.
    std::map<juce::String, int> ran;
    wispel::ui::ShortcutActions actions;
    actions.latchListen = [&ran] (int mode) { ++ran["listen " + juce::String (mode)]; };
    actions.toggleDrawer = [&ran] { ++ran["drawer"]; };
    actions.learn = [&ran] { ++ran["learn"]; };
    actions.toggleBypass = [&ran] { ++ran["bypass"]; };
    actions.close = [&ran] { ++ran["close"]; };
    const auto set = rowsFor (false, actions);

    struct Case
    {
        KeyPress press;
        const char* action; // nullptr: no row matches
    };
    // The 'D' press without a text character checks that a capital key code still finds the drawer
    // row. Shift with D must find nothing, because the rows' keys carry no modifiers.
    const Case cases[] = {
        {KeyPress ('1', {}, '1'), "listen 1"},
        {KeyPress ('2', {}, '2'), "listen 2"},
        {KeyPress ('3', {}, '3'), "listen 3"},
        {KeyPress ('d', {}, 'd'), "drawer"},
        {KeyPress ('D', {}, 0), "drawer"},
        {KeyPress ('l', {}, 'l'), "learn"},
        {KeyPress ('b', {}, 'b'), "bypass"},
        {KeyPress (KeyPress::escapeKey), "close"},
        {KeyPress ('d', ModifierKeys::shiftModifier, 'D'), nullptr},
        {KeyPress ('b', ModifierKeys::commandModifier, 0), nullptr},
        {KeyPress ('4', {}, '4'), nullptr},
        // The sheet's own key is opened by the editor, never by its row.
        {KeyPress ('/', ModifierKeys::shiftModifier, '?'), nullptr},
    };

    for (const auto& c : cases)
    {
        // Clearing per case keeps an earlier count from leaking into the comparison below.
        ran.clear();
        const auto row =
            std::find_if (set.rows.begin(), set.rows.end(), [&c] (auto& r) { return r.matches (c.press); });

        if (c.action == nullptr)
        {
            EXPECT_EQ (row, set.rows.end()) << c.press.getTextDescription();
            continue;
        }

        ASSERT_NE (row, set.rows.end()) << c.action;
        row->action();
        // Comparing the whole map also catches a second action or a double run: pressing 2 must
        // leave exactly "listen 2" with a count of 1.
        EXPECT_EQ (ran, (std::map<juce::String, int>{{c.action, 1}})) << c.press.getTextDescription();
    }
}
