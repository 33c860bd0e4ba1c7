/*
 * Hands key presses straight to the editor's keyPressed and runs the option menu's actions by
 * hand, with no window and no message loop. The return value tells whether the editor kept the key
 * or left it to the host, and the parameters, lit keys and visible panels tell what it did. An
 * open sheet changes both answers, so the tests cover the plain face, the shortcut sheet and the
 * controller sheet apart. Menu choices are also followed into the settings file, into a second
 * editor and past the editor's own end.
 */
#include "editor/PluginEditor.h"

#include "analyzer/Theme.h"
#include "presets/FactoryPresets.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/ScopedSettingsHome.h"

#include <gtest/gtest.h>

using juce::KeyPress;
using juce::ModifierKeys;

namespace
{
const KeyPress escape (KeyPress::escapeKey);
const KeyPress tab (KeyPress::tabKey);
// The key code is '/' with Shift held, and '?' is only the typed character, as on a keyboard that
// has '?' above '/'.
const KeyPress questionMark ('/', ModifierKeys::shiftModifier, '?');

KeyPress plain (char c)
{
    return KeyPress (c, {}, c);
}

// An editor of a fresh processor over a settings file of its own, which starts empty.
struct KeysFixture : ::testing::Test
{
    float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Builds the menu anew on each call, so ticks show the state of that moment. The items are
    // copied out because the iterator's references end with the local menu.
    std::vector<juce::PopupMenu::Item> menuItems()
    {
        std::vector<juce::PopupMenu::Item> items;
        const auto menu = editor->buildOptionsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back (it.getItem());
        return items;
    }

    // Runs the item's action directly, as a pick from the open menu would. The assertions return
    // from this helper only, so the calling test goes on after a failure here.
    void choose (const juce::String& text)
    {
        for (auto& item : menuItems())
            if (item.text == text)
            {
                ASSERT_TRUE (item.isEnabled) << text;
                ASSERT_NE (item.action, nullptr) << text;
                item.action();
                return;
            }
        FAIL() << "no item " << text;
    }

    // Declared first so that it is in place before the processor and editor are built and lasts
    // until both are gone. The editor, declared last, is destroyed before its processor.
    testing_support::ScopedSettingsHome home;
    WispelAudioProcessor processor;
    std::unique_ptr<WispelAudioProcessorEditor> editor = std::make_unique<WispelAudioProcessorEditor> (processor);
};

using EditorKeys = KeysFixture;
} // namespace

TEST_F (EditorKeys, DTogglesTheDrawerWhateverItsCaseButNotWithShift)
{
    // One press, whether the editor should keep it, and how the drawer should stand afterwards.
    struct Step
    {
        KeyPress key;
        bool handled, drawerShown;
    };
    // The rows share one editor, so each starts where the last one ended: shut, open, shut, still
    // shut, open, still open. Shift is thus tried on a shut and on an open drawer, and changes
    // neither.
    const Step steps[] = {
        {plain ('d'), true, true},
        {KeyPress ('D', {}, 0), true, false},
        {KeyPress ('d', ModifierKeys::shiftModifier, 'D'), false, false},
        {plain ('d'), true, true},
        {KeyPress ('d', ModifierKeys::shiftModifier, 'D'), false, true},
    };

    for (const auto& s : steps)
    {
        EXPECT_EQ (editor->keyPressed (s.key), s.handled) << s.key.getTextDescription();
        EXPECT_EQ (editor->drawer.isVisible(), s.drawerShown) << s.key.getTextDescription();
        // The Drawer key lights with the drawer.
        EXPECT_EQ (editor->utilityBay->caps[1]->getToggleState(), s.drawerShown);
    }
}

TEST_F (EditorKeys, ListenKeysLatchAndTheSameKeyAgainTurnsOff)
{
    testing_support::GestureRecorder recorder (processor);
    // Each pair is a key and the listen value after it. Going from 1 to 2 to 3 switches directly,
    // with no press to turn off in between. A value of 0 matches no i + 1, so all three keys must
    // then be dark.
    const std::pair<char, int> presses[] = {{'1', 1}, {'1', 0}, {'1', 1}, {'2', 2}, {'3', 3}, {'3', 0}};

    for (const auto& [key, mode] : presses)
    {
        EXPECT_TRUE (editor->keyPressed (plain (key)));
        EXPECT_EQ (value ("listen"), (float)mode) << key;
        // The lit key follows.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (editor->listenBay->caps[i]->getToggleState(), i + 1 == mode) << key;
    }

    // One host gesture per press.
    EXPECT_EQ (recorder.count ("begin listen"), 6);
    // As many ends as begins: no gesture is left open, not even by a press that turns listening
    // off.
    EXPECT_EQ (recorder.count ("end listen"), 6);
}

TEST_F (EditorKeys, BTogglesBypassAsOneGesture)
{
    testing_support::GestureRecorder recorder (processor);

    EXPECT_TRUE (editor->keyPressed (plain ('b')));
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_TRUE (editor->keyPressed (plain ('b')));
    EXPECT_EQ (value ("bypass"), 0.0f);
    // Two presses, one on and one off, make two separate gestures.
    EXPECT_EQ (recorder.count ("begin bypass"), 2);
    EXPECT_EQ (recorder.count ("end bypass"), 2);

    // With a modifier it is no shortcut.
    EXPECT_FALSE (editor->keyPressed (KeyPress ('b', ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (value ("bypass"), 0.0f);
}

TEST_F (EditorKeys, EscapeClosesTheCardThenTheDrawer)
{
    // Both are open at the start, so the first Escape has a choice and must take the card alone.
    editor->setDrawerVisible (true);
    editor->inspectCard.setVisible (true);

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->inspectCard.isVisible());
    EXPECT_TRUE (editor->drawer.isVisible());

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->drawer.isVisible());
    // The key's light must follow the drawer when Escape shuts it too, not only when D does.
    EXPECT_FALSE (editor->utilityBay->caps[1]->getToggleState());

    // Nothing left to close: handled all the same, as the row's key.
    EXPECT_TRUE (editor->keyPressed (escape));
}

TEST_F (EditorKeys, QuestionMarkOpensTheShortcutSheetWhichEscapeAloneCloses)
{
    // The card and drawer lie open behind the sheet, to show later that the Escape which closes
    // the sheet goes no further.
    editor->setDrawerVisible (true);
    editor->inspectCard.setVisible (true);

    EXPECT_TRUE (editor->keyPressed (questionMark));
    ASSERT_NE (editor->shortcutSheet, nullptr);
    auto& sheet = *editor->shortcutSheet;
    EXPECT_TRUE (sheet.isVisible());
    EXPECT_EQ (sheet.getParentComponent(), editor.get());
    EXPECT_EQ (sheet.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (sheet.getList().rows.size(), editor->shortcuts.rows.size());

    // Counts the sheet's close callback, which must run once for the one Escape below.
    int closed = 0;
    sheet.onClose = [&closed] { ++closed; };

    // Other keys pass to the host untouched while the sheet shows.
    for (const auto& key : {plain ('b'), plain ('d'), plain ('1'), questionMark})
        EXPECT_FALSE (editor->keyPressed (key)) << key.getTextDescription();
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_EQ (value ("listen"), 0.0f);

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (sheet.isVisible());
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (editor->inspectCard.isVisible());
    EXPECT_TRUE (editor->drawer.isVisible());

    // Shown again, it is the same sheet.
    EXPECT_TRUE (editor->keyPressed (KeyPress ('?', {}, '?')));
    // The press above has '?' as its key code and no Shift, unlike questionMark, so both forms
    // must open the sheet. The reference taken earlier still holds because closing only hides the
    // sheet.
    EXPECT_EQ (editor->shortcutSheet.get(), &sheet);
    EXPECT_TRUE (sheet.isVisible());
}

TEST_F (EditorKeys, TheControllerSheetTakesEveryKeyButTab)
{
    editor->openControllerSheet();
    ASSERT_NE (editor->controllerSheet, nullptr);
    auto& sheet = *editor->controllerSheet;
    ASSERT_TRUE (sheet.isVisible());

    // Here true means the press is swallowed, whereas the shortcut sheet lets such keys through to
    // the host. Escape with Shift is in the list because only a bare Escape may close this sheet.
    for (const auto& key : {plain ('b'), plain ('d'), plain ('1'), questionMark,
                            KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0)})
    {
        EXPECT_TRUE (editor->keyPressed (key)) << key.getTextDescription();
        EXPECT_TRUE (sheet.isVisible()) << key.getTextDescription();
    }
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_EQ (value ("listen"), 0.0f);
    EXPECT_FALSE (editor->drawer.isVisible());
    // The shortcut sheet may not have been made yet, so a null pointer counts as not shown.
    EXPECT_TRUE (editor->shortcutSheet == nullptr || !editor->shortcutSheet->isVisible());

    // Left unhandled, Tab remains free for JUCE to move the keyboard focus.
    EXPECT_FALSE (editor->keyPressed (tab));
    EXPECT_TRUE (sheet.isVisible());

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (sheet.isVisible());

    // Closed, the keys work again.
    EXPECT_TRUE (editor->keyPressed (plain ('b')));
    EXPECT_EQ (value ("bypass"), 1.0f);
}

TEST_F (EditorKeys, OptionsMenuSwitchesTooltipsAndUpdateChecksThroughTheSettingsFile)
{
    // Reads through a Settings object made for this call, not through the editor. The word
    // "missing" keeps an absent key apart from a stored "0".
    const auto stored = [] (const char* key)
    {
        brenn5::ui::Settings settings;
        auto* props = settings.file().getUserSettings();
        return props != nullptr && props->containsKey (key) ? props->getValue (key) : juce::String ("missing");
    };
    const auto ticked = [this] (const juce::String& text)
    {
        for (const auto& item : menuItems())
            if (item.text == text)
                return item.isTicked;
        // FAIL would return without a value, which a lambda returning bool can't do, so the
        // failure is only recorded and false is returned.
        ADD_FAILURE() << "no item " << text;
        return false;
    };

    const auto items = menuItems();
    ASSERT_EQ (items.size(), 5u);
    EXPECT_TRUE (items[0].isSectionHeader);
    EXPECT_EQ (items[0].text, "OPTIONS");
    const juce::String texts[] = {"Show tooltips", "Check for updates", "Controller...",
                                  juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6")};
    // Item 0 is the section header, so item i pairs with texts[i - 1]: item 4, the last, with
    // texts[3].
    for (size_t i = 1; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].text, texts[i - 1]);
        EXPECT_TRUE (items[i].isEnabled) << i;
        EXPECT_NE (items[i].action, nullptr) << i;
    }
    // These two open sheets and are no switches, so they carry no tick.
    EXPECT_FALSE (items[3].isTicked);
    EXPECT_FALSE (items[4].isTicked);

    // A fresh settings file: both switches on.
    EXPECT_EQ (stored ("checkForUpdates"), "missing");
    EXPECT_TRUE (ticked ("Show tooltips"));
    EXPECT_TRUE (ticked ("Check for updates"));

    // Both switches start on, so the first pass turns them off and stores "0", and the second
    // turns them on again and stores "1".
    for (const auto on : {false, true})
    {
        choose ("Show tooltips");
        EXPECT_EQ (stored ("showTooltips"), on ? "1" : "0");
        EXPECT_EQ (editor->tooltipHost.getWindow().areTipsEnabled(), on);
        EXPECT_EQ (ticked ("Show tooltips"), on);

        choose ("Check for updates");
        EXPECT_EQ (stored ("checkForUpdates"), on ? "1" : "0");
        EXPECT_EQ (ticked ("Check for updates"), on);
    }
}

TEST_F (EditorKeys, OptionsMenuOpensEachSheet)
{
    choose ("Controller...");
    ASSERT_NE (editor->controllerSheet, nullptr);
    // Kept to compare with the sheet shown after reopening.
    auto* sheet = editor->controllerSheet.get();
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_EQ (sheet->getParentComponent(), editor.get());
    EXPECT_EQ (sheet->getLook().theme.accent, wispel::theme::light);
    EXPECT_EQ (sheet->getLook().theme.live, wispel::theme::light);
    EXPECT_EQ (sheet->getLook().theme.underline, 2.0f);

    // Closed and opened again, it is the same sheet with the same theme.
    sheet->close();
    choose ("Controller...");
    EXPECT_EQ (editor->controllerSheet.get(), sheet);
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_EQ (sheet->getLook().theme.accent, wispel::theme::light);
    sheet->close();

    choose (juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6"));
    ASSERT_NE (editor->shortcutSheet, nullptr);
    EXPECT_TRUE (editor->shortcutSheet->isVisible());
}

TEST_F (EditorKeys, OptionsChosenAfterTheEditorWentDoNothing)
{
    // The items are copies and outlive the editor, like a menu still open when its editor closes.
    // Their actions must notice that the editor is gone before they touch it.
    auto items = menuItems();
    editor.reset();
    for (auto& item : items)
        if (item.action != nullptr)
            item.action();

    brenn5::ui::Settings settings;
    auto* props = settings.file().getUserSettings();
    ASSERT_NE (props, nullptr);
    // The file started empty, so a key found here would mean that an action had still written its
    // switch.
    EXPECT_FALSE (props->containsKey ("showTooltips"));
    EXPECT_FALSE (props->containsKey ("checkForUpdates"));
}

TEST_F (EditorKeys, LearnControllerOnAmountOpensTheSheetArmedForIt)
{
    // A knob step in progress ends before the sheet covers the editor.
    testing_support::GestureRecorder recorder (processor);
    editor->amountKnob->slider.keyPressed (KeyPress (KeyPress::upKey));
    ASSERT_EQ (recorder.count ("begin amount"), 1);

    juce::PopupMenu menu;
    // The menu gets nothing but the slider, so the item's action has to find both the parameter
    // and the sheet to open from it.
    ASSERT_TRUE (brenn5::ui::addControllerLearnItem (menu, editor->amountKnob->slider));
    juce::PopupMenu::MenuItemIterator it (menu);
    // The iterator stands before the first item until next is called.
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Learn controller");
    it.getItem().action();

    // The step's gesture was still open until the action ran. Left open, the host would go on
    // seeing the knob as held while the sheet has the keys.
    EXPECT_EQ (recorder.count ("end amount"), 1);
    ASSERT_NE (editor->controllerSheet, nullptr);
    EXPECT_TRUE (editor->controllerSheet->isVisible());
    EXPECT_EQ (processor.midiLearn.armedParameter, "amount");
    EXPECT_EQ (processor.midiLearn.status, tamsic::midi::MidiLearn::listening);
}

TEST_F (EditorKeys, TooltipsChosenInOneEditorReachEveryEditorAndTheirTipsWords)
{
    // The second editor has a processor of its own, so the two share no parameters through which
    // the switch could travel.
    WispelAudioProcessor otherProcessor;
    WispelAudioProcessorEditor other (otherProcessor);

    for (const auto on : {false, true})
    {
        // Chosen in the first editor only, and the second is read straight afterwards, without the
        // message loop running in between.
        choose ("Show tooltips");
        for (auto* e : {editor.get(), &other})
        {
            EXPECT_EQ (e->tooltipHost.getWindow().areTipsEnabled(), on);
            // The header's "Tips" word is the switch and lights with it.
            EXPECT_EQ (e->header->lit[3], on);
            EXPECT_EQ (e->header->wordKeys[3]->getToggleState(), on);
        }
    }
}

TEST_F (EditorKeys, AHostRestoreShowsItsPresetAndLiveSlotWithinOneTick)
{
    // A session saved with slot B live and a factory preset shown.
    WispelAudioProcessor saved;
    {
        // This editor is gone before the state is taken, so the preset's name has to come from the
        // processor.
        WispelAudioProcessorEditor savedEditor (saved);
        savedEditor.onCompareWord (1);
        // The compare word comes first, so the preset lands in slot B. The result 9 + 1 stands for
        // factory[9].
        savedEditor.pickPresetResult (9 + 1);
    }
    ASSERT_FALSE (saved.abLive.load());
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    // The face must differ from the saved session beforehand, or the checks after the restore
    // would prove nothing.
    ASSERT_EQ (editor->header->presetName, "Default");
    ASSERT_TRUE (editor->header->lit[0]);
    processor.setStateInformation (state.getData(), (int)state.getSize());
    // One direct call stands for the single tick, so the test needs no waiting.
    editor->refreshFace();
    EXPECT_EQ (editor->header->presetName, juce::String (wispel::presets::factory[9].name));
    // The light has to move from the first word to the second, not just come on at the second.
    EXPECT_FALSE (editor->header->lit[0]);
    EXPECT_TRUE (editor->header->lit[1]);
}
