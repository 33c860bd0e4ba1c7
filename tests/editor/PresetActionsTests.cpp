/*
 * Drives the editor's preset menu end to end: a test puts parameters and the shown-preset record
 * into a known state, builds the menu, passes an item's id to `pick` or a direction to `step`,
 * then reads back what changed. The outcome shows in four places that have to agree: the
 * parameters, `processor.shownPreset`, `presetMenu.current` and the names and notices the editor
 * collects. Factory ids are the row plus one and need no menu. User preset ids are a base plus a
 * position in the list the last `buildMenu` made, so the menu is built before one is picked. The
 * last two tests go on to the folder item and to starting a real program.
 */
#include "presets/FactoryPresets.h"
#include "tests/editor/ActionsFixture.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/PumpUntil.h"
#include "tests/updates/ScopedEnvironment.h"

#include <gtest/gtest.h>

using testing_support::ActionsEditor;
using testing_support::ActionsFixture;
using wispel::presets::factory;
using wispel::ui::PresetActions;

namespace
{
// One menu item as shown, flattened with its submenu's items after it.
struct Shown
{
    // `flatten` fills these fields by position. Six of them are bools in a row, so a changed order
    // here would still compile and silently mix them up.
    int id = 0;
    juce::String text;
    bool header = false, separator = false, enabled = false, ticked = false, breakAfter = false, subMenu = false;
};

// Copies values out of the menu, so the rows stay usable after the menu itself is gone.
std::vector<Shown> flatten (const juce::PopupMenu& menu)
{
    std::vector<Shown> items;
    // With `true` the iterator goes down into submenus. Without it the rename and delete entries
    // would not be seen, and the id counts below would come out as zero.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({item.itemID, item.text, item.isSectionHeader, item.isSeparator, item.isEnabled, item.isTicked,
                          item.shouldBreakAfter, item.subMenu != nullptr});
    }
    return items;
}

// Returns the first exact match in menu order, or null. A user preset's name can occur several
// times, in the user section and again in the submenus, so the first hit is not the only one. The
// pointer goes into `items` and is valid only while that vector lives unchanged.
const Shown* find (const std::vector<Shown>& items, const juce::String& text)
{
    for (const auto& item : items)
        if (item.text == text)
            return &item;
    return nullptr;
}

// The range is half open: callers pass the next base as `end`, so an id equal to that base is not
// counted.
std::vector<int> idsIn (const std::vector<Shown>& items, int first, int end)
{
    std::vector<int> ids;
    for (const auto& item : items)
        if (item.id >= first && item.id < end)
            ids.push_back (item.id);
    return ids;
}

// Covers submenu items too, so a stray tick on a rename or delete entry would fail the
// comparisons.
std::vector<int> tickedIds (const std::vector<Shown>& items)
{
    std::vector<int> ids;
    for (const auto& item : items)
        if (item.ticked)
            ids.push_back (item.id);
    return ids;
}
} // namespace

TEST_F (ActionsFixture, FactoryStepsWrapBothWaysAndStartAtAnEndFromAnythingElse)
{
    struct Case
    {
        int index;
        const char* userName;
        int delta;
        int expected;
    };
    // Rows run from 0 to 23. A user name overrides the index: 5 with "Mine" steps to 0 or 23, not
    // to 6 or 4. An index outside the rows counts as no row at all: 99 stepped by -1 gives 23, not
    // 98, and -1 stepped by -1 gives 23 as well.
    const Case cases[] = {
        {0, "", -1, 23},     {23, "", +1, 0}, {5, "", +1, 6},   {5, "", -1, 4},  {5, "Mine", +1, 0},
        {5, "Mine", -1, 23}, {-1, "", +1, 0}, {-1, "", -1, 23}, {24, "", +1, 0}, {99, "", -1, 23},
    };

    for (const auto& c : cases)
    {
        // Writes the record directly, since `pick` could not produce an index such as 24 or 99. It
        // also wipes what the previous case left.
        processor.shownPreset.set (c.index, c.userName);
        editor->presets.step (c.delta);

        const auto shown = processor.shownPreset.get();
        EXPECT_EQ (shown.factoryIndex, c.expected) << c.index << " " << c.userName << " " << c.delta;
        EXPECT_TRUE (shown.userName.isEmpty());
        // The list grows with each case, so only its last name belongs to this step.
        EXPECT_EQ (editor->shownNames.strings.getLast(), factory[(size_t)c.expected].name);
    }
}

TEST_F (ActionsFixture, AFactoryRowIsOneGesturePerParameterAndLeavesListenOutputBypassAndAbsThreshold)
{
    const std::pair<const char*, float> untouched[] = {
        {"listen", 2.0f}, {"output", 3.5f}, {"bypass", 1.0f}, {"absThreshold", -45.0f}};
    for (const auto& [id, value] : untouched)
        setPlain (id, value);
    // These four are moved off the 0 that the pick has to bring them back to; otherwise the check
    // on them could pass without the pick doing anything.
    setPlain ("thresholdMode", 1.0f);
    setPlain ("thresholdOffset", 4.0f);
    setPlain ("attackTrim", 10.0f);
    setPlain ("releaseTrim", -20.0f);
    editor->presetMenu.current = "Mine";

    // Attached after the set-up, so that the changes above are not among the recorded events.
    testing_support::GestureRecorder recorder (processor);
    editor->presets.pick (14 + 1); // "Wide Stack Sides": Sides, 60 % link

    const auto& row = factory[14];
    // The order counts as well as the values, because the gestures are compared as one sequence:
    // 14 parameters with begin, set and end make 42 events.
    const std::pair<const char*, float> expected[] = {
        {"amount", row.amount},
        {"range", row.range},
        {"bandLo", row.bandLo},
        {"bandHi", row.bandHi},
        {"style", (float)row.style},
        {"speed", row.speed},
        {"sensitivity", row.sensitivity},
        {"latencyMode", (float)row.latencyMode},
        {"stereoMode", (float)row.stereoMode},
        {"channelLink", row.channelLink},
        {"thresholdMode", 0.0f},
        {"thresholdOffset", 0.0f},
        {"attackTrim", 0.0f},
        {"releaseTrim", 0.0f},
    };
    std::vector<std::string> gestures;
    for (const auto& [id, value] : expected)
    {
        EXPECT_FLOAT_EQ (plain (id), value) << id;
        for (const auto* what : {"begin ", "set ", "end "})
            gestures.push_back (what + std::string (id));
    }
    // Equality of the whole list also shows that the untouched parameters got no event, not even
    // one setting them to the value they had.
    EXPECT_EQ (recorder.events, gestures);

    for (const auto& [id, value] : untouched)
        EXPECT_FLOAT_EQ (plain (id), value) << id;

    EXPECT_EQ (processor.shownPreset.get().factoryIndex, 14);
    EXPECT_TRUE (processor.shownPreset.get().userName.isEmpty());
    EXPECT_TRUE (editor->presetMenu.current.isEmpty());
    // Compares the full list, so the name must have been shown exactly once.
    EXPECT_EQ (editor->shownNames, juce::StringArray ("Wide Stack Sides"));
}

TEST_F (ActionsFixture, AUserPresetLoadsWithoutGesturesAndTheRecordFollowsEveryLoad)
{
    writePreset ("Mine", {{"amount", 42.0f}, {"range", 3.0f}});
    setPlain ("speed", 20.0f);  // covered but not in the file: back to its default
    setPlain ("output", -6.0f); // not covered: stays

    editor->presets.pick (4 + 1);
    EXPECT_EQ (processor.shownPreset.get().factoryIndex, 4);
    // Set again because the factory pick just wrote its own speed; the user preset must now reset
    // a value that is not the default.
    setPlain ("speed", 20.0f);

    // Lists the one saved preset, which gives `loadBase` its entry.
    editor->presets.buildMenu ("Whisper Track");
    testing_support::GestureRecorder recorder (processor);
    editor->presets.pick (PresetActions::loadBase);

    EXPECT_FLOAT_EQ (plain ("amount"), 42.0f);
    EXPECT_FLOAT_EQ (plain ("range"), 3.0f);
    EXPECT_FLOAT_EQ (plain ("speed"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("output"), -6.0f);
    EXPECT_EQ (recorder.count ("begin amount") + recorder.count ("end amount"), 0);
    // `rfind` with position 0 can match only at the start, so this is a starts-with test: "set"
    // events are allowed, "begin" and "end" are not.
    for (const auto& event : recorder.events)
        EXPECT_EQ (event.rfind ("set ", 0), 0u) << event;

    // The user name is shown and recorded; the factory index the record held stays under it.
    EXPECT_EQ (processor.shownPreset.get().userName, "Mine");
    EXPECT_EQ (processor.shownPreset.get().factoryIndex, 4);
    EXPECT_EQ (editor->presetMenu.current, "Mine");
    EXPECT_EQ (editor->shownNames.strings.getLast(), "Mine");

    // IDs past the one listed entry load, rename and delete nothing.
    setPlain ("amount", 43.0f);
    // With one entry only position 0 exists, so base + 1 is just past the end. The amount was
    // moved to 43 first, because a load of "Mine" would show by putting it back to 42.
    for (const auto base : {PresetActions::loadBase, PresetActions::renameBase, PresetActions::deleteBase})
        editor->presets.pick (base + 1);
    EXPECT_FLOAT_EQ (plain ("amount"), 43.0f);

    // Next from a user preset is the first factory row, and clears the user name everywhere.
    editor->presets.step (+1);
    EXPECT_EQ (processor.shownPreset.get().factoryIndex, 0);
    EXPECT_TRUE (processor.shownPreset.get().userName.isEmpty());
    EXPECT_TRUE (editor->presetMenu.current.isEmpty());
    EXPECT_EQ (editor->shownNames.strings.getLast(), factory[0].name);
    // Covers the whole test, so the ids past the end must have been ignored without a notice too.
    EXPECT_TRUE (editor->notices.empty());
}

TEST_F (ActionsFixture, TheMenuHasTwoColumnsOfFactoryRowsTheUserSectionAndTheFileItems)
{
    const auto items = flatten (editor->presets.buildMenu ("Default"));

    juce::StringArray headers;
    for (const auto& item : items)
        if (item.header)
            headers.add (item.text);
    // "User" is expected although nothing is saved: the section stays and holds the placeholder.
    EXPECT_EQ (headers, juce::StringArray ({"Female Vocal", "Male Vocal", "Spoken & Rap", "Stacks", "Cymbals & Strings",
                                            "Bus & Live", "User"}));

    std::vector<int> breaks;
    for (const auto& item : items)
        if (item.breakAfter)
            breaks.push_back (item.id);
    // Id 13 is row 12, so the first column holds rows 0 to 12 and the second starts at row 13.
    EXPECT_EQ (breaks, std::vector<int> ({13})); // after "Audiobook Soft", before "Stacks"

    for (int row = 0; row < wispel::presets::numFactoryPresets; ++row)
    {
        const auto* item = find (items, factory[(size_t)row].name);
        ASSERT_NE (item, nullptr) << row;
        EXPECT_EQ (item->id, row + 1);
        EXPECT_TRUE (item->enabled);
    }

    // With no user presets: the placeholder and both submenus are disabled, the rest enabled.
    const std::pair<const char*, bool> fileItems[] = {{"No saved presets yet", false},
                                                      {"Save preset...", true},
                                                      {"Rename preset", false},
                                                      {"Delete preset", false},
                                                      {"Show preset folder", true}};
    for (const auto& [text, enabled] : fileItems)
    {
        const auto* item = find (items, text);
        ASSERT_NE (item, nullptr) << text;
        EXPECT_EQ (item->enabled, enabled) << text;
    }
    // `find` can return null; these dereferences rely on the assertions in the loop above having
    // found the same texts.
    EXPECT_EQ (find (items, "No saved presets yet")->id, PresetActions::noUserPresetsItem);
    EXPECT_EQ (find (items, "Save preset...")->id, PresetActions::saveItem);
    EXPECT_EQ (find (items, "Show preset folder")->id, PresetActions::folderItem);
    EXPECT_TRUE (tickedIds (items).empty());
}

TEST_F (ActionsFixture, TheTickFollowsTheShownPresetAndAUserPresetHidesTheFactoryTick)
{
    // A user preset named like a factory row.
    writePreset ("Close Pop Lead", {{"amount", 80.0f}});
    writePreset ("Zed", {{"amount", 90.0f}});

    editor->presets.pick (3 + 1);
    auto items = flatten (editor->presets.buildMenu (editor->shownNames.strings.getLast()));
    EXPECT_EQ (tickedIds (items), std::vector<int> ({4}));

    editor->presets.pick (PresetActions::loadBase); // "Close Pop Lead", listed first
    items = flatten (editor->presets.buildMenu (editor->shownNames.strings.getLast()));
    // The shown name now fits both a factory row and the user preset. A tick chosen by name alone
    // would mark two items, so exactly one id is expected.
    EXPECT_EQ (tickedIds (items), std::vector<int> ({PresetActions::loadBase}));

    // A factory pick clears the user tick again.
    editor->presets.pick (0 + 1);
    items = flatten (editor->presets.buildMenu (editor->shownNames.strings.getLast()));
    EXPECT_EQ (tickedIds (items), std::vector<int> ({1}));
}

TEST_F (ActionsFixture, FourHundredFiftyUserPresetsListTheFirstFourHundredByName)
{
    // Written from last to first, so that a list in order of creation would fail. The zero padding
    // makes text order equal number order, and the remainder keeps the amounts between 0 and 149.
    for (int i = 449; i >= 0; --i)
        writePreset ((juce::String ("Preset ") + juce::String (i).paddedLeft ('0', 3)).toStdString(),
                     {{"amount", (float)(i % 150)}});

    const auto items = flatten (editor->presets.buildMenu ("Default"));
    // Each of the three kinds of id has its own range. All must stop at 400, or the ids of one
    // kind could run into the next base.
    const auto loads = idsIn (items, PresetActions::loadBase, PresetActions::renameBase);
    ASSERT_EQ (loads.size(), 400u);
    EXPECT_EQ (loads.front(), PresetActions::loadBase);
    EXPECT_EQ (loads.back(), PresetActions::loadBase + 399);
    EXPECT_EQ (idsIn (items, PresetActions::renameBase, PresetActions::deleteBase).size(), 400u);
    EXPECT_EQ (idsIn (items, PresetActions::deleteBase, PresetActions::userItemsEnd).size(), 400u);
    ASSERT_EQ (editor->presetMenu.entries.size(), 400u);
    EXPECT_EQ (editor->presetMenu.entries.back().name, "Preset 399");
    // Presets 400 to 449 are on disk but left out of the menu.
    EXPECT_EQ (find (items, "Preset 400"), nullptr);
    EXPECT_TRUE (find (items, "Rename preset")->enabled);

    editor->presets.pick (PresetActions::loadBase + 399);
    EXPECT_EQ (editor->presetMenu.current, "Preset 399");
    // Preset 399 was saved with 399 % 150 = 99, so this value tells that the last id loaded the
    // last entry and not a neighbour.
    EXPECT_FLOAT_EQ (plain ("amount"), 399.0f - 300.0f);
    EXPECT_TRUE (editor->notices.empty());
}

TEST_F (ActionsFixture, AFailedLoadGivesItsNoticeAndChangesNothing)
{
    struct Case
    {
        const char* name;
        // Runs between building the menu and picking, so the menu still lists a file that has
        // since changed or gone.
        std::function<void (const std::string& path)> spoil;
        const char* notice;
    };
    const Case cases[] = {
        {"another product's",
         [this] (const std::string&) {
             writePreset ("Mine", {{"amount", 10.0f}}, "Othr");
         },
         "Could not load preset: This preset belongs to a different plugin."},
        {"removed", [] (const std::string& path) { std::filesystem::remove (path); },
         "Could not load preset: That is not one of this plugin's presets."},
        {"damaged", [] (const std::string& path) { std::ofstream (path, std::ios::app) << "x\n"; },
         "Could not load preset: The preset file is damaged."},
    };

    for (const auto& c : cases)
    {
        // Writes a good file again for each case, undoing the damage or removal of the one before.
        const auto path = writePreset ("Mine", {{"amount", 10.0f}});
        setPlain ("amount", 77.0f);
        processor.shownPreset.set (2, {});
        editor->notices.clear();
        editor->presets.buildMenu ("Airy Ballad");

        c.spoil (path);
        editor->presets.pick (PresetActions::loadBase);

        // Compares the whole list, so a second notice for the same failure would fail too.
        EXPECT_EQ (editor->notices, std::vector<juce::String> ({c.notice})) << c.name;
        EXPECT_FLOAT_EQ (plain ("amount"), 77.0f) << c.name;
        EXPECT_EQ (processor.shownPreset.get().factoryIndex, 2) << c.name;
        EXPECT_TRUE (processor.shownPreset.get().userName.isEmpty()) << c.name;
        EXPECT_TRUE (editor->presetMenu.current.isEmpty()) << c.name;
    }
}

TEST_F (ActionsFixture, ShowPresetFolderCreatesTheFolderAndHandsItOverAsOneArgument)
{
    const auto base = presetFolder.folder;
    const auto first = base.getChildFile ("data home/Wispel De-Esser");
    const auto second = base.getChildFile ("sandbox/Wispel De-Esser");

    struct Case
    {
        const char* name;
        bool secondExists;
        juce::File expected;
    };
    const Case cases[] = {{"neither exists: the first is made", false, first},
                          {"only the second exists", true, second}};

    for (const auto& c : cases)
    {
        // The first case creates a folder that would otherwise decide the second case, so both
        // candidates are removed each time.
        base.getChildFile ("data home").deleteRecursively();
        base.getChildFile ("sandbox").deleteRecursively();
        if (c.secondExists)
            second.createDirectory();

        // The candidates are given in order of preference: an existing one is taken, and if there
        // is none the first is created.
        ActionsEditor shower (processor,
                              {first.getFullPathName().toStdString(), second.getFullPathName().toStdString()});
        shower.presets.pick (PresetActions::folderItem);

        ASSERT_EQ (shower.started.size(), 1u) << c.name;
        // The path contains spaces and must still be a single element after the program's name.
        EXPECT_EQ (shower.started[0], juce::StringArray (juce::String ("xdg-open"), c.expected.getFullPathName()))
            << c.name;
        EXPECT_TRUE (c.expected.isDirectory()) << c.name;
        // When the second folder is used, the first must not be created along the way.
        EXPECT_EQ (first.isDirectory(), !c.secondExists) << c.name;
        EXPECT_TRUE (shower.notices.empty()) << c.name;
    }

    // A browser that cannot be started is reported with the folder, so the presets can be found.
    ActionsEditor failing (processor, {first.getFullPathName().toStdString()});
    failing.processStarts = false;
    failing.presets.pick (PresetActions::folderItem);
    ASSERT_EQ (failing.notices.size(), 1u);
    EXPECT_TRUE (failing.notices[0].startsWith ("Could not show preset folder: "));
    EXPECT_TRUE (failing.notices[0].contains (first.getFullPathName()));

    // No folder at all: nothing is started.
    ActionsEditor nowhere (processor, {});
    nowhere.presetMenu.adapter.productName = ""; // no default folders for an invalid product folder
    nowhere.presets.pick (PresetActions::folderItem);
    EXPECT_TRUE (nowhere.started.empty());
}

TEST_F (ActionsFixture, TheLauncherRunsTheProgramFromPathWithEachArgumentAsItStands)
{
    const auto bin = presetFolder.folder.getChildFile ("bin");
    bin.createDirectory();
    const auto out = presetFolder.folder.getChildFile ("arguments.txt");
    const auto script = bin.getChildFile ("xdg-open");
    // The script writes the argument count and the first argument to a side file, then renames it.
    // The wait below looks only for the final name, so it cannot read a half-written file. The
    // explicit "\n" keeps the line endings plain, which the `#!` line needs.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out.getFullPathName() + ".part'\nmv '" +
                                out.getFullPathName() + ".part' '" + out.getFullPathName() + "'\n",
                            false, false, "\n");
    script.setExecutePermission (true);

    {
        const auto* systemPath = std::getenv ("PATH");
        // The script's folder comes first, so it is found before an installed `xdg-open`. The old
        // path stays behind it because the script itself needs `mv`.
        const testing_support::ScopedEnvironment path (
            "PATH", bin.getFullPathName() + ":" + juce::String::fromUTF8 (systemPath != nullptr ? systemPath : ""));
        // Spaces, a semicolon, quotes, a dollar sign and backquotes would each be split or
        // expanded by a shell. Arriving as one unchanged argument shows that no shell interpreted
        // the path.
        const juce::String folder ("/tmp/a folder; touch \"$HOME/pwned\" `id`");
        EXPECT_TRUE (editor->presets.startProgram (juce::StringArray ("xdg-open", folder)));
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return out.existsAsFile(); }));
        EXPECT_EQ (out.loadFileAsString(), "1\n" + folder + "\n");
    }

    const auto empty = presetFolder.folder.getChildFile ("empty");
    empty.createDirectory();
    // The search path now holds only an empty folder, so the program cannot be found and the
    // failure must come back as false.
    const testing_support::ScopedEnvironment path ("PATH", empty.getFullPathName());
    EXPECT_FALSE (editor->presets.startProgram (juce::StringArray ("xdg-open", "/tmp")));
}
