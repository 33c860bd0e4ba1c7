/*
 * Edits controller mappings through the sheet's fields and words, then checks the result in the
 * learning engine, in the sheet's messages and in the stored settings. The usual path is to put a
 * mapping into the engine, refresh or open the sheet, select the parameter, fill the fields and
 * apply. The tests of the default also build a second, independent instance to see what it would
 * start with. Ranges are typed as percentages and stored as fractions from 0 to 1.
 */
#include "tests/controller/SheetFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "toolkit/Settings.h"

#include <optional>

using namespace controller_test;

namespace
{
const juce::String updated = "Mapping updated.";
const juce::String notANumber = "Enter a number in each field.";
const juce::String notWhole = "CC and channel must be whole numbers.";
const juce::String refused =
    juce::String::fromUTF8 (u8"Not a usable CC. 14-bit needs 0–31;\n6, 38, 96–101 and 120–127 are reserved.");

// Reads through a settings object of its own and refreshes it first, so the answer does not come
// from the sheet under test. The name inside the key is the one newInstanceMappings gives to
// MidiLearn. A cleared default reads as an empty string.
juce::String storedDefault()
{
    brenn5::ui::Settings settings;
    settings.file().refresh();
    return settings.file().getUserSettings()->getValue ("controller.Wispel.default");
}

// What a new instance on this machine starts with.
std::vector<Mapping> newInstanceMappings()
{
    // A separate processor shares nothing with the sheet under test except the stored settings, so
    // any mapping found here came from the default. It is declared before the MidiLearn that uses
    // its parameters and lock, and so outlives it.
    SheetProcessor processor;
    tamsic::midi::MidiLearn learn (processor.parameters, processor.stateLock, "Wispel");
    learn.initialiseDefault();
    return learn.mappings();
}
} // namespace

// Each case types one set of fields over a known mapping and expects either the new mapping or the
// old one untouched, with a message to match. Text that is not a number, a fraction where a whole
// number is needed, and values the engine turns down give three different messages.
TEST (ControllerSheetEditing, ApplyChecksEachFieldAndStoresWhatTheEngineAccepts)
{
    struct Case
    {
        const char* parameter;
        const char *cc, *channel, *from, *to;
        bool fourteenBit, toggle;
        juce::String message;
        std::optional<Mapping> stored; // none: the mapping stays as it was
    };
    const auto amount = mapping ("amount", 7);
    // The range differs from the full 0 to 1, so a toggle edit that loses it would show up.
    const auto bypass = mapping ("bypass", 64, 1, 0.25f, 0.75f, false, true);
    // "80" to "20" is stored as 0.8 to 0.2, so a reversed range is accepted, while "150" would be
    // 1.5 and is refused. Channel 16 is the last one accepted. In 14-bit mode CC 31 passes and CC
    // 32 does not. The toggle case with empty range fields still applies and keeps 0.25 to 0.75,
    // but an empty channel is an error even there.
    const Case cases[] = {
        {"amount", "7", "0", "80", "20", false, false, updated, mapping ("amount", 7, 0, 0.8f, 0.2f)},
        {"amount", "7", "0", "0.0", "100.0", false, false, updated, amount},
        {"amount", "9", "16", "12.5", "50", false, false, updated, mapping ("amount", 9, 16, 0.125f, 0.5f)},
        {"amount", "7", "0", "150", "20", false, false, refused, {}},
        {"amount", "6", "0", "0", "100", false, false, refused, {}},
        {"amount", "38", "0", "0", "100", false, false, refused, {}},
        {"amount", "120", "0", "0", "100", false, false, refused, {}},
        {"amount", "7", "17", "0", "100", false, false, refused, {}},
        {"amount", "32", "0", "0", "100", true, false, refused, {}},
        {"amount", "31", "0", "0", "100", true, false, updated, mapping ("amount", 31, 0, 0.0f, 1.0f, true)},
        {"amount", "1.5", "0", "0", "100", false, false, notWhole, {}},
        {"amount", ".", "0", "0", "100", false, false, notANumber, {}},
        {"amount", "7", "0", "1..2", "100", false, false, notANumber, {}},
        {"amount", "7", "", "0", "100", false, false, notANumber, {}},
        {"bypass", "65", "2", "", "", false, true, updated, mapping ("bypass", 65, 2, 0.25f, 0.75f, false, true)},
        {"bypass", "65", "", "", "", false, true, notANumber, {}},
    };

    Sheet s;
    s.sheet.open();
    for (const auto& c : cases)
    {
        const auto label =
            juce::String (c.parameter) + " cc " + c.cc + " ch " + c.channel + " from " + c.from + " to " + c.to;
        // Both mappings are put back for every case, because an accepted edit would otherwise
        // become the starting point of the next one.
        ASSERT_TRUE (s.learn.setMapping (amount));
        ASSERT_TRUE (s.learn.setMapping (bypass));
        // The mappings were set in the engine directly, so the sheet is refreshed before the
        // parameter is selected and its fields are filled.
        s.sheet.refresh (false);
        s.sheet.selectParameter (c.parameter);
        ASSERT_TRUE (s.sheet.getWord (Word::apply).isEnabled()) << label;

        // Fields and words are set without notifications, which leaves applyEdit as the one step
        // that acts on them.
        s.sheet.getField (Field::cc).setText (c.cc, false);
        s.sheet.getField (Field::channel).setText (c.channel, false);
        s.sheet.getField (Field::from).setText (c.from, false);
        s.sheet.getField (Field::to).setText (c.to, false);
        s.sheet.getWord (Word::fourteenBit).setToggleState (c.fourteenBit, juce::dontSendNotification);
        s.sheet.getWord (Word::toggle).setToggleState (c.toggle, juce::dontSendNotification);
        s.sheet.applyEdit();

        EXPECT_EQ (s.sheet.getEditMessage(), c.message) << label;
        EXPECT_EQ (s.sheet.mappingHelpText(), c.message) << label;
        const auto previous = juce::String (c.parameter) == "amount" ? amount : bypass;
        const auto expected = c.stored.value_or (previous);
        // Without this flag the loop would also pass if the mapping had disappeared.
        auto found = false;
        for (const auto& m : s.learn.mappings())
            if (m.parameter == c.parameter)
            {
                found = true;
                EXPECT_EQ (m, expected) << label;
            }
        EXPECT_TRUE (found) << label;
        EXPECT_EQ (s.sheet.getSelectedId(), c.parameter) << label;
        if (c.message != updated)
        {
            EXPECT_EQ (s.sheet.getField (Field::cc).getText(), c.cc) << "the fields keep what was typed: " << label;
        }
    }
}

// Covers how stored values become text, such as 0.8 shown as "80.0" and 0.125 as "12.5", and which
// controls a selection enables.
TEST (ControllerSheetEditing, ASelectedMappingFillsTheFieldsAndAnUnmappedOneDisablesThem)
{
    Sheet s;
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 1, 3, 0.8f, 0.125f, true)));
    s.sheet.open();

    s.sheet.selectParameter ("amount");
    EXPECT_EQ (s.sheet.getField (Field::cc).getText(), "1");
    EXPECT_EQ (s.sheet.getField (Field::channel).getText(), "3");
    EXPECT_EQ (s.sheet.getField (Field::from).getText(), "80.0");
    EXPECT_EQ (s.sheet.getField (Field::to).getText(), "12.5");
    EXPECT_TRUE (s.sheet.getWord (Word::fourteenBit).getToggleState());
    EXPECT_TRUE (s.sheet.getField (Field::from).isEnabled());
    EXPECT_FALSE (s.sheet.getWord (Word::toggle).isEnabled()) << "Toggle is offered for switches only";
    EXPECT_FALSE (s.sheet.getWord (Word::follow).isEnabled());

    s.sheet.selectParameter ("speed");
    for (const auto field : {Field::cc, Field::channel, Field::from, Field::to})
        EXPECT_FALSE (s.sheet.getField (field).isEnabled());
    EXPECT_FALSE (s.sheet.getWord (Word::apply).isEnabled());
    EXPECT_FALSE (s.sheet.getWord (Word::fourteenBit).isEnabled());
    // Called directly, since the disabled word cannot be clicked. With no mapping to edit it must
    // return without even a message.
    s.sheet.applyEdit();
    EXPECT_EQ (s.sheet.getEditMessage(), "");
}

// The fields are applied together, so a range shown with too few digits would be stored rounded
// when only the channel is changed. With one decimal, 99.96 would read back as "100.0" and the
// next apply would store 1.0. At least one decimal is shown, so "50" returns as "50.0".
TEST (ControllerSheetEditing, ARangeReadsBackAsTypedSoAnApplyOfAnotherFieldKeepsIt)
{
    struct Case
    {
        const char *from, *to;           // as typed
        const char *shownFrom, *shownTo; // as shown when the mapping is selected again
    };
    const Case cases[] = {
        {"0.05", "99.96", "0.05", "99.96"},
        {"12.5", "50", "12.5", "50.0"},
        {"33.3333", "0.001", "33.3333", "0.001"},
        {"100", "0", "100.0", "0.0"},
    };

    Sheet s;
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    s.sheet.open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + c.to);
        s.sheet.selectParameter ("amount");
        s.sheet.getField (Field::cc).setText ("7", false);
        // The previous case left the channel at 5, so it is set back before the range is applied.
        s.sheet.getField (Field::channel).setText ("0", false);
        s.sheet.getField (Field::from).setText (c.from, false);
        s.sheet.getField (Field::to).setText (c.to, false);
        s.sheet.applyEdit();
        ASSERT_EQ (s.sheet.getEditMessage(), updated);
        const auto stored = s.learn.mappings();

        // Selecting another parameter and returning fills the fields from the stored mapping
        // instead of leaving the typed text in place.
        s.sheet.selectParameter ("speed");
        s.sheet.selectParameter ("amount");
        EXPECT_EQ (s.sheet.getField (Field::from).getText(), c.shownFrom);
        EXPECT_EQ (s.sheet.getField (Field::to).getText(), c.shownTo);

        s.sheet.getField (Field::channel).setText ("5", false);
        s.sheet.applyEdit();
        ASSERT_EQ (s.sheet.getEditMessage(), updated);
        for (const auto& m : s.learn.mappings())
            if (m.parameter == "amount")
            {
                EXPECT_EQ (m.channel, 5);
                // The comparison is exact: the stored float must equal the typed percentage
                // divided by 100 in double precision and then narrowed, with nothing lost by going
                // through the fields.
                EXPECT_EQ (m.min, (float)(juce::String (c.from).getDoubleValue() / 100.0));
                EXPECT_EQ (m.max, (float)(juce::String (c.to).getDoubleValue() / 100.0));
            }
        // Applying replaces the parameter's mapping and must not add a second one.
        ASSERT_EQ (stored.size(), s.learn.mappings().size());
    }
}

// Each pair shows one setting: 7-bit is on when 14-bit is off, and follow is on when toggle is
// off. Choosing toggle also forces 7-bit and locks both resolution words and the range fields
// until follow is chosen.
TEST (ControllerSheetEditing, TheResolutionAndButtonWordsActAsTwoExclusiveChoices)
{
    Sheet s;
    ASSERT_TRUE (s.learn.setMapping (mapping ("bypass", 1, 0, 0.0f, 1.0f, true)));
    s.sheet.open();
    s.sheet.selectParameter ("bypass");
    auto& fourteen = s.sheet.getWord (Word::fourteenBit);
    auto& seven = s.sheet.getWord (Word::sevenBit);
    auto& toggle = s.sheet.getWord (Word::toggle);
    auto& follow = s.sheet.getWord (Word::follow);
    ASSERT_TRUE (fourteen.getToggleState());
    EXPECT_FALSE (seven.getToggleState());
    EXPECT_TRUE (follow.getToggleState());

    click (seven);
    EXPECT_FALSE (fourteen.getToggleState());
    EXPECT_TRUE (seven.getToggleState());
    // A second click on the word that is already on must not flip the pair back to 14-bit.
    click (seven);
    EXPECT_FALSE (fourteen.getToggleState()) << "7 while 14-bit is off changes nothing";
    click (fourteen);
    EXPECT_TRUE (fourteen.getToggleState());

    ASSERT_TRUE (toggle.isEnabled());
    click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_FALSE (follow.getToggleState());
    EXPECT_FALSE (fourteen.getToggleState());
    EXPECT_FALSE (fourteen.isEnabled());
    EXPECT_TRUE (seven.getToggleState());
    EXPECT_FALSE (seven.isEnabled());
    EXPECT_FALSE (s.sheet.getField (Field::from).isEnabled());
    EXPECT_FALSE (s.sheet.getField (Field::to).isEnabled());
    EXPECT_EQ (s.sheet.mappingHelpText(),
               "Toggle switches Off/On once per press; range is unused.\n7-bit only. Release does not switch.");

    click (follow);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_TRUE (s.sheet.getField (Field::from).isEnabled());
    EXPECT_TRUE (fourteen.isEnabled());
    EXPECT_EQ (s.sheet.mappingHelpText(), "");
}

// Follows one default from nothing stored, through saving, to clearing, and checks at each stage
// the sheet's words, the stored text and what a new instance loads.
TEST (ControllerSheetEditing, TheDefaultIsSavedForNewInstancesAndCleared)
{
    Sheet s;
    s.sheet.open();
    EXPECT_FALSE (s.sheet.getWord (Word::saveDefault).isEnabled()) << "nothing to save without mappings";
    EXPECT_TRUE (s.sheet.getWord (Word::saveDefault).getBounds().isEmpty());
    EXPECT_FALSE (s.sheet.getWord (Word::clearDefault).isVisible()) << "nothing to clear without a default";

    // A device is chosen only so that its absence from the saved text can be checked.
    s.plug ("keys");
    s.sheet.chooseDevice ("keys");
    // A set channel, a reversed range and a toggle give the comparison with a new instance values
    // that would show if they were dropped on the way.
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7, 2, 0.8f, 0.2f)));
    ASSERT_TRUE (s.learn.setMapping (mapping ("bypass", 64, 0, 0.0f, 1.0f, false, true)));
    s.sheet.refresh (false);
    ASSERT_TRUE (s.sheet.getWord (Word::saveDefault).isEnabled());
    EXPECT_FALSE (s.sheet.getWord (Word::saveDefault).getBounds().isEmpty());

    click (s.sheet.getWord (Word::saveDefault));
    EXPECT_EQ (s.learn.status, "Default saved for new instances");
    EXPECT_EQ (s.sheet.getNotice(), "Saved as the default for new instances.");
    EXPECT_TRUE (s.sheet.hasStoredDefault());
    EXPECT_TRUE (s.sheet.getWord (Word::clearDefault).isVisible());
    const auto text = storedDefault();
    EXPECT_TRUE (text.startsWith ("<Controller version=\"1\">")) << text;
    EXPECT_FALSE (text.contains ("keys")) << "the default carries no device";
    EXPECT_EQ (newInstanceMappings(), s.learn.mappings());

    click (s.sheet.getWord (Word::clearDefault));
    EXPECT_EQ (s.learn.status, "Default cleared");
    EXPECT_EQ (s.sheet.getNotice(), "New instances start with nothing mapped.");
    EXPECT_FALSE (s.sheet.hasStoredDefault());
    EXPECT_FALSE (s.sheet.getWord (Word::clearDefault).isVisible());
    EXPECT_EQ (storedDefault(), "");
    EXPECT_TRUE (newInstanceMappings().empty());
    EXPECT_EQ (s.learn.mappings().size(), 2u) << "this instance keeps its mappings";
}

// Covers a failed first save, which must leave no default, and a failed clear, which must leave
// the existing one.
TEST (ControllerSheetEditing, ADefaultThatCannotBeWrittenSaysSoAndKeepsTheOldOne)
{
    Sheet s;
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    s.sheet.open();
    {
        // The limit lasts only to the end of the inner block, so the later save and the checks run
        // without it.
        const testing_support::FileSizeLimit full (16);
        s.sheet.saveDefault();
    }
    EXPECT_EQ (s.learn.status, "Could not save default - please try again");
    EXPECT_EQ (s.sheet.getNotice(), "Could not save default - please try again");
    EXPECT_FALSE (s.sheet.hasStoredDefault());

    // This save succeeds and provides the default that the failed clear below has to preserve.
    s.sheet.saveDefault();
    ASSERT_TRUE (s.sheet.hasStoredDefault());
    {
        const testing_support::FileSizeLimit full (16);
        s.sheet.clearDefault();
    }
    EXPECT_EQ (s.sheet.getNotice(), "Could not clear default - please try again");
    EXPECT_TRUE (s.sheet.hasStoredDefault());
    EXPECT_EQ (newInstanceMappings(), s.learn.mappings());
}
