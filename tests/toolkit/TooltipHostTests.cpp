/*
 * Checks how a tooltip host ties a card window, a switch button, an options menu and the settings
 * file together. Each test builds hosts on plain components in a scratch settings home, acts
 * through a callback such as a button's onClick or a menu item's action, and then reads the
 * windows, buttons and stored values. The choice is shared, so a change made through one host has
 * to show in the other. No menu is opened and no mouse is needed.
 */
#include "toolkit/TooltipHost.h"

#include "tests/support/ScopedSettingsHome.h"
#include "toolkit/TipText.h"

#include <gtest/gtest.h>

using brenn5::ui::Settings;
using brenn5::ui::TooltipHost;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

struct HostFixture : ::testing::Test
{
    HostFixture()
    {
        editor.setSize (1100, 680);
        other.setSize (1100, 680);
    }

    // Reads the key through a Settings of its own after refreshing the file. A key that was not
    // stored gives "<absent>", which keeps it apart from an empty value.
    juce::var stored (const char* key)
    {
        Settings reader;
        reader.file().refresh();
        return reader.file().getUserSettings()->getValue (key, "<absent>");
    }

    // Copies the top-level items, so that a test can call an item's action without showing the
    // menu.
    static std::vector<juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<juce::PopupMenu::Item> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back (it.getItem());

        return items;
    }

    // Declared before the components, so the scratch home is in place first and goes away last.
    testing_support::ScopedSettingsHome home;
    juce::Component editor, other;
};
} // namespace

TEST_F (HostFixture, StartsFromTheStoredChoiceAndCountsHintCardsInTheFile)
{
    Settings().setValue ("showTooltips", false);
    Settings().setValue ("tooltipsOffHintShown", 2);

    TooltipHost host (editor, 850);
    EXPECT_FALSE (host.getWindow().areTipsEnabled());
    // Two of three hint cards are already counted, which leaves 3 - 2 = 1.
    EXPECT_EQ (host.getWindow().getHintsRemaining(), 1);

    host.getWindow().onHint();
    EXPECT_EQ (stored ("tooltipsOffHintShown").toString(), "3");

    // A stored count above three has to give 0 hints, not 3 - 7 = -4.
    Settings().setValue ("tooltipsOffHintShown", 7);
    TooltipHost later (other, 850);
    EXPECT_EQ (later.getWindow().getHintsRemaining(), 0);
}

TEST_F (HostFixture, TheSwitchTurnsCardsOffInEveryEditorAndStoresTheChoice)
{
    TooltipHost host (editor, 850), second (other, 850);
    juce::TextButton tips, otherTips;
    std::vector<bool> heard;
    host.bindSwitch (tips, [&heard] (bool on) { heard.push_back (on); });
    second.bindSwitch (otherTips, nullptr);

    EXPECT_TRUE (tips.getToggleState());
    // The button must not flip itself on a click: onClick changes the choice and the toggle state
    // follows from that.
    EXPECT_FALSE (tips.getClickingTogglesState());
    EXPECT_EQ (tips.getTitle(), "Tooltips");
    EXPECT_EQ (tips.getTooltip(), utf8 ("Tooltips on \xe2\x80\x94 click to turn them off"));

    tips.onClick();
    EXPECT_FALSE (host.getWindow().areTipsEnabled());
    EXPECT_FALSE (second.getWindow().areTipsEnabled());
    EXPECT_FALSE (tips.getToggleState());
    EXPECT_FALSE (otherTips.getToggleState());
    EXPECT_EQ (otherTips.getTooltip(), utf8 ("Tooltips off \xe2\x80\x94 click to turn them on"));
    EXPECT_EQ (stored ("showTooltips").toString(), "0");
    // How often the callback runs is left open; its last call must carry the new choice.
    ASSERT_FALSE (heard.empty());
    EXPECT_EQ (heard.back(), false);

    // The menu item does the same as the switch.
    juce::PopupMenu menu;
    second.addOptionsSection (menu, true);
    const auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Show tooltips");
    EXPECT_FALSE (items[0].isTicked);
    items[0].action();
    EXPECT_TRUE (host.getWindow().areTipsEnabled());
    EXPECT_TRUE (tips.getToggleState());
    EXPECT_EQ (stored ("showTooltips").toString(), "1");
}

TEST_F (HostFixture, OptionsItemsFlipUpdateChecksAndOpenTheShortcutSheet)
{
    TooltipHost host (editor, 850);
    juce::PopupMenu menu;
    host.addOptionsSection (menu, true);
    int opened = 0;
    host.addShortcutsItem (menu, [&opened] { ++opened; });

    const auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[1].text, "Check for updates");
    EXPECT_TRUE (items[1].isTicked);
    EXPECT_EQ (items[2].text, utf8 ("Keyboard shortcuts\xe2\x80\xa6"));
    EXPECT_FALSE (items[2].isTicked);

    items[1].action();
    EXPECT_EQ (stored ("checkForUpdates").toString(), "0");
    items[2].action();
    EXPECT_EQ (opened, 1);

    // The first menu's items are copies with their old ticks, so the flipped choice is looked for
    // in a new menu.
    juce::PopupMenu again;
    host.addOptionsSection (again, true);
    EXPECT_FALSE (itemsOf (again)[1].isTicked);

    juce::PopupMenu tipsOnly;
    host.addOptionsSection (tipsOnly, false);
    EXPECT_EQ (itemsOf (tipsOnly).size(), 1u);
}

TEST_F (HostFixture, ASwitchThatOutlivesItsHostIsLeftHarmless)
{
    juce::TextButton tips;
    {
        TooltipHost host (editor, 850);
        host.bindSwitch (tips, nullptr);
    }

    // A callback left on the button would call into the destroyed host on the next click.
    EXPECT_EQ (tips.onClick, nullptr);
}
