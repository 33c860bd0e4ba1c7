#include "editor/ShortcutRows.h"

#include "tests/family/ProductShortcutRows.h"
#include "toolkit/HostModifiers.h"

#include <gtest/gtest.h>

#include <map>

using juce::KeyPress;
using juce::ModifierKeys;

namespace
{
// Where Command is the Ctrl key its word is CTRL.
const juce::String command = ModifierKeys::commandModifier == ModifierKeys::ctrlModifier ? "CTRL" : "CMD";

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
    const auto rows = rowsFor (false).rows;
    const auto expected = testing_support::productShortcutRows().rows;
    ASSERT_EQ (rows.size(), expected.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The reset click is the Command key, named as this platform names it.
        const auto label = expected[i].keysLabel == "CMD + click" ? command + " + click" : expected[i].keysLabel;
        EXPECT_EQ (rows[i].keysLabel, label) << i;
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
        EXPECT_EQ (ran, (std::map<juce::String, int>{{c.action, 1}})) << c.press.getTextDescription();
    }
}
