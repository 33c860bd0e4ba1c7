/*
 * These tests drive UserPresetMenu without dialogs, over a processor and two temporary preset
 * folders. A typical test saves, renames, deletes or loads through the menu, compares the result's
 * code or message, and then looks at the folder itself, the change counter and the processor's
 * shownPreset record, because a failed action must leave all of them alone. Some files are written
 * by hand to set up states the menu would not produce itself. The last tests bring in other
 * writers: forked processes saving at one moment, temporary files whose process has ended, and a
 * folder lock held elsewhere.
 */
#include "presets/AtomicTempFile.h"
#include "presets/UserPresetMenu.h"
#include "tests/support/TemporaryFolder.h"
#include "toolkit/AdvisoryLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamsic::presets;
using testing_support::readFile;

namespace
{
// Lists everything in the folder, so leftover temporary files show up in the comparisons as well.
std::vector<std::string> fileNames (const testing_support::TemporaryFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (folder.path()))
        names.push_back (entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted. The sort is by bytes, which puts
    // upper case first: "A_B.tmpreset" comes before "a_b.tmpreset" in the expected lists.
    std::sort (names.begin(), names.end());
    return names;
}

// A folder whose path is so long that a preset in it can be read but not written: the temporary
// file a write goes through has a longer name, and its path no longer fits (for root as well).
std::string folderThatRefusesWrites (const testing_support::TemporaryFolder& base, const std::string& fileName)
{
    // The file's own path stays 4 bytes short of the limit.
    const auto wanted = (size_t)PATH_MAX - 1 - 4 - 1 - fileName.size();
    // With a PATH_MAX of 4096 and the 13 characters of "Lead.tmpreset", wanted is 4077. Adding the
    // slash and the name gives 4091, which leaves room for 4 more characters before the limit of
    // 4095.
    auto folder = base.text();
    // The path is built from short components because a single file name has a limit of its own.
    // Each pass adds 101 characters and the loop ends with 50 to 150 still to add, so the last
    // component has 49 to 149 letters. The base must be shorter than wanted, since the subtraction
    // is unsigned.
    while (wanted - folder.size() > 150)
        folder += "/" + std::string (100, 'd');
    // The slash takes one of the missing characters, so the folder path ends at exactly the wanted
    // length.
    folder += "/" + std::string (wanted - folder.size() - 1, 'd');
    std::filesystem::create_directories (folder);
    return folder;
}

// A menu over the real processor with two temporary preset folders, the first preferred.
struct PresetMenuActions : ::testing::Test
{
    // The processor and the folders are declared before the menu because its adapter takes
    // pointers into the processor and the folders' paths. Members are destroyed in reverse, so the
    // menu goes before what it points to.
    WispelAudioProcessor processor;
    testing_support::TemporaryFolder first, second;
    UserPresetMenu menu{Adapter{&processor,
                                "Wspl",
                                "Wispel De-Esser",
                                {"bypass", "listen", "output"},
                                {},
                                {},
                                {},
                                {},
                                {},
                                &processor.shownPreset,
                                {first.text(), second.text()}}};
    // Counts onChanged calls: successful saves and deletes raise it by one, and the failure tests
    // expect it to stay put.
    int changes = 0;
    // Collects the names passed to onNameShown. Loading a preset adds one, while saving does not.
    std::vector<juce::String> shownNames;

    PresetMenuActions()
    {
        menu.onChanged = [this] { ++changes; };
        menu.onNameShown = [this] (const juce::String& name) { shownNames.push_back (name); };
    }

    // The id must be one the processor has, because the pointer is dereferenced at once.
    juce::RangedAudioParameter& param (const char* id) { return *processor.getParameters().getParameter (id); }
    float amount() { return param ("amount").convertFrom0to1 (param ("amount").getValue()); }
    // The host side works in 0 to 1, so the plain value is converted first. Preset files hold the
    // converted value too.
    void setAmount (float plain) { param ("amount").setValueNotifyingHost (param ("amount").convertTo0to1 (plain)); }

    // Reads the listing afresh on each call and matches the name exactly, including case. The
    // returned Entry is a copy, so a test can keep it after the file is renamed or removed.
    Entry entryNamed (const std::string& name)
    {
        for (const auto& entry : menu.adapter.makeStore().list())
            if (entry.name == name)
                return entry;
        // The failure is recorded but does not stop the test, which goes on with an empty entry.
        ADD_FAILURE() << "no entry " << name;
        return {};
    }

    // Reads through the store rather than as plain text, so the file must also be one that the
    // store accepts.
    Preset loaded (const std::string& path)
    {
        Preset preset;
        EXPECT_TRUE (menu.adapter.makeStore().load (path, preset).ok()) << path;
        return preset;
    }
};
} // namespace

TEST_F (PresetMenuActions, SavingATakenNameAsksFirstAndReplacingLeavesOneFile)
{
    setAmount (30.0f);
    // The spaces around the name are trimmed before it is stored, so both the file and the current
    // name are "Lead".
    ASSERT_TRUE (menu.saveAs (" Lead ", false).ok());
    EXPECT_EQ (menu.current, "Lead");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (fileNames (first), std::vector<std::string>{"Lead.tmpreset"});

    setAmount (120.0f);
    // Names are compared without regard to case, so "lead" collides with "Lead". The message
    // quotes the stored name, not the one just asked for.
    const auto taken = menu.saveAs ("lead", false);
    EXPECT_EQ (taken.code, 11);
    EXPECT_EQ (taken.message, "A preset called \"Lead\" already exists.");
    EXPECT_EQ (changes, 1);

    ASSERT_TRUE (menu.saveAs ("lead", true).ok());
    EXPECT_EQ (menu.current, "lead");
    EXPECT_EQ (fileNames (first), std::vector<std::string>{"lead.tmpreset"}) << "no case twin is left behind";
    const auto preset = loaded ((first.path() / "lead.tmpreset").string());
    EXPECT_EQ (preset.name, "lead");
    // The number of parameters in a saved file. It has to be updated when a parameter is added to
    // or dropped from what presets store.
    EXPECT_EQ (preset.params.size(), 15u);
    // Compared exactly, so the 0 to 1 value must come back from the text file as the same float.
    EXPECT_EQ (preset.params[0], (std::pair<std::string, float> ("amount", param ("amount").getValue())));
}

TEST_F (PresetMenuActions, ReplacingANameFoundOnlyInTheSecondFolderWritesTheFirst)
{
    std::string text;
    // The file is made with serialize and written by hand, because a save through the menu would
    // go to the preferred first folder.
    ASSERT_TRUE (serialize ({"Wspl", "Air", {{"amount", 0.0f}}, {}}, text).ok());
    const auto old = second.write ("Air.tmpreset", text);

    EXPECT_EQ (menu.saveAs ("Air", false).code, 11);
    ASSERT_TRUE (menu.saveAs ("Air", true).ok());
    const auto listed = menu.adapter.makeStore().list();
    // Both folders now hold "Air", yet the listing has a single entry: the first folder's preset
    // hides the second's.
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].path, (first.path() / "Air.tmpreset").string());
    EXPECT_EQ (readFile (old), text) << "the second folder's file is left as it was";
}

TEST_F (PresetMenuActions, ReplacingRemovesOnlyTheReplacedPresetAndKeepsACaseTwinHoldingAnother)
{
    std::string colon, slash;
    ASSERT_TRUE (serialize ({"Wspl", "A:B", {{"amount", 0.1f}}, {}}, colon).ok());
    ASSERT_TRUE (serialize ({"Wspl", "a/b", {{"amount", 0.2f}}, {}}, slash).ok());
    // Characters such as ":", "/" and "|" become "_" in file names, so "A:B" and "A|B" share the
    // stem "A_B", while "a/b" gets "a_b". These two files differ only in case, which needs a
    // case-sensitive file system.
    first.write ("A_B.tmpreset", colon);
    first.write ("a_b.tmpreset", slash);

    // "A|B" is not the name of any preset here; it is taken because its file would be the one that
    // holds "A:B".
    const auto asked = menu.saveAs ("A|B", false);
    EXPECT_EQ (asked.message, "A preset called \"A:B\" already exists.");
    ASSERT_TRUE (menu.saveAs ("A|B", true).ok());

    EXPECT_EQ (fileNames (first), (std::vector<std::string>{"A_B.tmpreset", "a_b.tmpreset"}));
    EXPECT_EQ (loaded ((first.path() / "A_B.tmpreset").string()).name, "A|B");
    EXPECT_EQ (readFile (first.path() / "a_b.tmpreset"), slash) << "another preset, only its file name is alike";
    std::vector<std::string> listed;
    for (const auto& entry : menu.adapter.makeStore().list())
        listed.push_back (entry.name);
    // The listing is not in byte order, which would put "A|B" first. Ignoring case, "/" sorts
    // before "|", so "a/b" leads.
    EXPECT_EQ (listed, (std::vector<std::string>{"a/b", "A|B"}));
}

TEST_F (PresetMenuActions, AReplacingSaveThatCannotReachTheReplacedPresetsFolderFailsAndChangesNothing)
{
    // The first folder reads but takes no writes, as a sandboxed host's home may.
    testing_support::TemporaryFolder deep;
    const auto readOnly = folderThatRefusesWrites (deep, "Lead.tmpreset");
    ASSERT_EQ (readOnly.size() + 1 + std::string ("Lead.tmpreset").size(), (size_t)PATH_MAX - 5);
    // Checks the premise of the test: the probe's own path still fits, so the write can only fail
    // on the longer temporary name. Where it succeeds, the folder refuses nothing and there is
    // nothing to test.
    if (tamsic::files::writeTextFileAtomic (readOnly + "/Probe.tmpreset", "x"))
        GTEST_SKIP() << "this file system takes paths longer than PATH_MAX";

    std::string old;
    ASSERT_TRUE (serialize ({"Wspl", "Lead", {{"amount", 0.25f}}, {}}, old).ok());
    // Written straight to its final path, because the atomic write just shown to fail cannot put
    // it there.
    std::ofstream (readOnly + "/Lead.tmpreset", std::ios::binary) << old;
    menu.adapter.folderOverrides = {readOnly, second.text()};

    // The name is reported as taken, which shows that the folder can still be read.
    EXPECT_EQ (menu.saveAs ("Lead", false).code, 11);
    // The second folder would take the file, but the old "Lead" in the first would go on hiding
    // it. The save must therefore fail rather than report success for a preset nobody can see.
    const auto result = menu.saveAs ("Lead", true);
    EXPECT_EQ (result.code, 3);
    EXPECT_EQ (result.message, "Could not write the preset. Check the presets folder and free space.");
    EXPECT_TRUE (fileNames (second).empty()) << "no copy that the listing would hide";
    EXPECT_EQ (readFile (readOnly + "/Lead.tmpreset"), old);
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (menu.current.isEmpty());

    // A new name still goes to the next folder that takes it.
    ASSERT_TRUE (menu.saveAs ("Other", false).ok());
    EXPECT_EQ (fileNames (second), std::vector<std::string>{"Other.tmpreset"});
}

TEST_F (PresetMenuActions, SaveFailuresReportTheirMessageAndChangeNothing)
{
    EXPECT_EQ (menu.saveAs ("   ", false).message, "A preset needs a name.");

    // The adapter is copied so that the fixture's own menu keeps its folders. The copy still
    // points to the same processor.
    auto noFolder = menu.adapter;
    noFolder.folderOverrides.clear();
    noFolder.productName.clear(); // an invalid product folder name gives no folders at all
    UserPresetMenu homeless (noFolder);
    EXPECT_EQ (homeless.saveAs ("Lead", false).code, 2);
    EXPECT_EQ (homeless.saveAs ("Lead", false).message, "Could not find a place to keep presets.");

    auto blocked = menu.adapter;
    // A regular file stands where the folder should be, so nothing can be created under it,
    // whatever the user's permissions.
    blocked.folderOverrides = {first.write ("not-a-folder", "x")};
    UserPresetMenu unwritable (blocked);
    const auto result = unwritable.saveAs ("Lead", false);
    EXPECT_EQ (result.code, 3);
    EXPECT_EQ (result.message, "Could not write the preset. Check the presets folder and free space.");
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (menu.current.isEmpty());
}

TEST_F (PresetMenuActions, RenameCarriesTheFileContentAndFollowsTheCurrentAndShownName)
{
    setAmount (30.0f);
    ASSERT_TRUE (menu.saveAs ("Lead", false).ok());
    processor.shownPreset.set (-1, "Lead");
    // Moves the live setting away from the saved 30, so the check below can tell whether the
    // rename kept the file's value or stored the current one.
    setAmount (140.0f);

    // The menu's current name and the processor's record both hold "Lead" at this point, so both
    // have to follow the rename.
    ASSERT_TRUE (menu.renameEntry (entryNamed ("Lead"), "Soft Lead").ok());
    EXPECT_EQ (fileNames (first), std::vector<std::string>{"Soft Lead.tmpreset"});
    const auto preset = loaded ((first.path() / "Soft Lead.tmpreset").string());
    EXPECT_EQ (preset.name, "Soft Lead");
    EXPECT_EQ (preset.params[0].second, param ("amount").convertTo0to1 (30.0f));
    EXPECT_EQ (menu.current, "Soft Lead");
    EXPECT_EQ (processor.shownPreset.get().userName, "Soft Lead");

    // Only a change of letter case, or a name with the same file stem: the file is rewritten, not doubled.
    ASSERT_TRUE (menu.renameEntry (entryNamed ("Soft Lead"), "SOFT LEAD").ok());
    EXPECT_EQ (fileNames (first), std::vector<std::string>{"SOFT LEAD.tmpreset"});
    ASSERT_TRUE (menu.saveAs ("A/B", false).ok());
    // "A/B" and "A:B" both map to "A_B.tmpreset", so the old and new paths are the same. Removing
    // the old file after writing the new one would delete the preset.
    ASSERT_TRUE (menu.renameEntry (entryNamed ("A/B"), "A:B").ok());
    EXPECT_EQ (fileNames (first), (std::vector<std::string>{"A_B.tmpreset", "SOFT LEAD.tmpreset"}));
    EXPECT_EQ (loaded ((first.path() / "A_B.tmpreset").string()).name, "A:B");
}

TEST_F (PresetMenuActions, RenameNeverOverwritesAnotherPresetNotEvenOneDifferingOnlyInCase)
{
    ASSERT_TRUE (menu.saveAs ("Lead", false).ok());
    ASSERT_TRUE (menu.saveAs ("Other", false).ok());
    // Taken before the twin is written, so the entry keeps pointing at "Lead.tmpreset" in both
    // attempts.
    const auto lead = entryNamed ("Lead");

    const auto taken = menu.renameEntry (lead, "other");
    EXPECT_EQ (taken.code, 11);
    EXPECT_EQ (taken.message, "A preset called \"Other\" already exists.");

    // A twin stored under the upper-case file name, as another program or an older save left it.
    std::string twinText;
    ASSERT_TRUE (serialize ({"Wspl", "LEAD", {{"amount", 1.0f}}, {}}, twinText).ok());
    first.write ("LEAD.tmpreset", twinText);
    // A change of case alone is normally allowed, but here the target file holds a different
    // preset, so the rename must be refused.
    const auto twin = menu.renameEntry (lead, "LEAD");
    EXPECT_EQ (twin.code, 11);
    EXPECT_EQ (readFile (first.path() / "LEAD.tmpreset"), twinText);
    // Upper case sorts first, so "LEAD" comes before "Lead".
    EXPECT_EQ (fileNames (first), (std::vector<std::string>{"LEAD.tmpreset", "Lead.tmpreset", "Other.tmpreset"}));
}

TEST_F (PresetMenuActions, RenameReportsDamagedAndVanishedFiles)
{
    const auto damaged = first.write ("Broken.tmpreset", "TAMSIC-PRESET 1\nproduct Wspl\nname Broken\nparams 0\n");
    // The entries are built by hand instead of taken from the listing, so renameEntry has to find
    // out for itself that a file is damaged or missing.
    EXPECT_EQ (menu.renameEntry ({"Broken", damaged}, "Fixed").message, "The preset file is damaged.");
    EXPECT_EQ (menu.renameEntry ({"Gone", first.text() + "/Gone.tmpreset"}, "Back").code, 6);
    EXPECT_EQ (fileNames (first), std::vector<std::string>{"Broken.tmpreset"});
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetMenuActions, DeletingTheShownPresetClearsTheHeaderRecordButDeletingAnotherDoesNot)
{
    ASSERT_TRUE (menu.saveAs ("Keep", false).ok());
    ASSERT_TRUE (menu.saveAs ("Lead", false).ok());
    processor.shownPreset.set (4, "Lead");
    // Read after the set above, so the comparisons below measure only what the deletions do.
    const auto generation = processor.shownPreset.generation.load();

    // "Keep" is neither current nor shown, so the record and its generation must stay as they are.
    ASSERT_TRUE (menu.deleteEntry (entryNamed ("Keep")).ok());
    EXPECT_EQ (menu.current, "Lead");
    EXPECT_EQ (processor.shownPreset.get().userName, "Lead");
    EXPECT_EQ (processor.shownPreset.generation.load(), generation);

    // Deleting the shown preset resets the whole record: the user name is emptied and the factory
    // index goes from 4 to -1.
    ASSERT_TRUE (menu.deleteEntry (entryNamed ("Lead")).ok());
    EXPECT_TRUE (menu.current.isEmpty());
    const auto shown = processor.shownPreset.get();
    EXPECT_TRUE (shown.userName.isEmpty());
    EXPECT_EQ (shown.factoryIndex, -1) << "a stale factory row must not take the deleted preset's place";
    EXPECT_EQ (processor.shownPreset.generation.load(), generation + 1) << "the header re-reads the record";
    EXPECT_TRUE (fileNames (first).empty());
    // Two saves and two deletions, one change each.
    EXPECT_EQ (changes, 4);

    EXPECT_EQ (menu.deleteEntry ({"Lead", first.text() + "/Lead.tmpreset"}).code, 6);
}

TEST_F (PresetMenuActions, LoadingAppliesTheFileAndNamesItWhileFailuresChangeNothing)
{
    setAmount (25.0f);
    ASSERT_TRUE (menu.saveAs ("Lead", false).ok());
    const auto lead = entryNamed ("Lead");
    setAmount (90.0f);
    // Clears the name left by the save, so that finding "Lead" below proves the load set it.
    menu.forgetCurrent();

    ASSERT_TRUE (menu.applyEntry (lead).ok());
    // A tolerance is needed because the value went through the 0 to 1 range and back.
    EXPECT_NEAR (amount(), 25.0f, 1.0e-3f);
    EXPECT_EQ (menu.current, "Lead");
    EXPECT_EQ (shownNames, std::vector<juce::String>{"Lead"});
    EXPECT_EQ (processor.shownPreset.get().userName, "Lead");

    // The entry still carries the path, as it would if the file vanished while the menu was open.
    std::filesystem::remove (lead.path);
    setAmount (90.0f);
    menu.forgetCurrent();
    const auto gone = menu.applyEntry (lead);
    EXPECT_EQ (gone.message, "That is not one of this plugin's presets.");
    EXPECT_NEAR (amount(), 90.0f, 1.0e-3f);
    EXPECT_TRUE (menu.current.isEmpty());
    // Still the one name from the load that worked.
    EXPECT_EQ (shownNames.size(), 1u);
}

TEST_F (PresetMenuActions, AdoptsAndForgetsTheShownUserName)
{
    processor.shownPreset.set (3, "From Host");
    menu.adoptShown();
    EXPECT_EQ (menu.current, "From Host");
    // Forgetting empties the user name in the menu and in the record but keeps factory index 3,
    // unlike deleting the shown preset, which resets the index too.
    menu.forgetCurrent();
    EXPECT_TRUE (menu.current.isEmpty());
    EXPECT_TRUE (processor.shownPreset.get().userName.isEmpty());
    EXPECT_EQ (processor.shownPreset.get().factoryIndex, 3);

    auto unrecorded = menu.adapter;
    unrecorded.shownPreset = nullptr;
    UserPresetMenu other (unrecorded);
    other.current = "x";
    // Without a record there is no name to adopt, so the old "x" is cleared rather than kept.
    other.adoptShown();
    EXPECT_TRUE (other.current.isEmpty());
}

namespace
{
// Runs each save in a process of its own, all released at one moment, as hosts in separate
// processes would save; the result codes in order, -1 for a process that did not end in time.
std::vector<int> saveAtOnce (UserPresetMenu& menu, const std::vector<std::pair<const char*, bool>>& saves)
{
    // The pipe is a starting gate. No byte is ever written: a read on it returns only when the
    // last write end is closed, which releases all children together. Each child closes its own
    // copy of that end, or it would keep itself waiting.
    int gate[2];
    if (::pipe (gate) != 0)
        return {};
    std::vector<pid_t> children;
    for (const auto& [name, replace] : saves)
    {
        // Each child gets its own copy of the menu as it is now, so what a save does to current or
        // the callbacks stays in the child and only the files and the exit code reach the parent.
        // An exit code carries 8 bits, so result codes must fit in 0 to 255.
        const auto child = ::fork();
        if (child == 0)
        {
            // No threads and no exit handlers here: the forked copy only saves.
            ::close (gate[1]);
            char ignored;
            // Tries again when a signal interrupts the wait; the closed gate gives 0 and ends the
            // loop.
            while (::read (gate[0], &ignored, 1) < 0 && errno == EINTR)
                ;
            ::_exit (menu.saveAs (name, replace).code);
        }
        // A failed fork is stored as -1 too, which keeps the results in the order of the saves.
        children.push_back (child);
    }
    ::close (gate[0]);
    ::close (gate[1]); // every child's read returns now

    std::vector<int> codes;
    // One deadline of 30 seconds covers all children together, not each one.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    for (const auto child : children)
    {
        int status = 0;
        // 0 means still running, the child's id means it was collected, and -1 means the fork or
        // the wait failed.
        pid_t ended = child < 0 ? -1 : 0;
        while (ended == 0 && juce::Time::getMillisecondCounter() < deadline)
            if ((ended = ::waitpid (child, &status, WNOHANG)) == 0)
                juce::Thread::sleep (1);
        // A child not seen to end is killed and then collected, so no process outlives the call.
        // Here ended stays 0, so it counts as -1 below.
        if (ended == 0)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
        }
        codes.push_back (ended == child && WIFEXITED (status) ? WEXITSTATUS (status) : -1);
    }
    return codes;
}
} // namespace

TEST_F (PresetMenuActions, CaseTwinsSavedAtOnceByTwoProcessesLeaveTheLastWritersPreset)
{
    struct Race
    {
        const char* what;
        bool existing; // "Lead" is there before the saves
        std::vector<std::pair<const char*, bool>> saves;
    };
    const Race races[] = {
        {"two new twins", false, {{"Lead", false}, {"lead", false}}},
        {"two replacements of one preset", true, {{"Lead", true}, {"LEAD", true}}},
    };
    // The two saves overlap differently each time, so a single round would prove little.
    constexpr int rounds = 50;
    setAmount (120.0f);
    // The existing preset is stored with 0.0, so a surviving old file cannot pass for a new save.
    const auto saved = param ("amount").getValue();

    for (const auto& race : races)
    {
        SCOPED_TRACE (race.what);
        int lost = 0, bothTold = 0;
        for (int round = 0; round < rounds; ++round)
        {
            testing_support::TemporaryFolder folder;
            // Must be set before the fork, because the children save with their copy of the menu.
            // A new folder each round keeps one round's files out of the next.
            menu.adapter.folderOverrides = {folder.text()};
            if (race.existing)
            {
                std::string old;
                ASSERT_TRUE (serialize ({"Wspl", "Lead", {{"amount", 0.0f}}, {}}, old).ok());
                folder.write ("Lead.tmpreset", old);
            }

            // The local variable shares its name with the codes namespace; codes::nameTaken below
            // still works because a name before "::" is not looked up among variables.
            const auto codes = saveAtOnce (menu, race.saves);
            ASSERT_EQ (codes.size(), race.saves.size());
            std::vector<std::string> told;
            for (size_t i = 0; i < codes.size(); ++i)
            {
                // A save that finds the other's file first is asked whether to replace it; one that
                // waited in vain for the other's write (a disk slow to sync, under load) failed.
                ASSERT_TRUE (codes[i] == 0 || (codes[i] == codes::nameTaken && !race.saves[i].second) ||
                             codes[i] == codes::writeFailed)
                    << "round " << round << ": " << race.saves[i].first << " gave " << codes[i];
                if (codes[i] == 0)
                    told.push_back (race.saves[i].first);
            }
            ASSERT_FALSE (told.empty());
            // Only counted, not judged: both saves may rightly succeed when one replaces the
            // other's file.
            bothTold += told.size() == codes.size() ? 1 : 0;

            // One of the saved presets, complete, and nothing else in the folder.
            const auto listed = menu.adapter.makeStore().list();
            // The size is tested first, so listed[0] is read only when there is exactly one entry.
            // The name must belong to a save that was told it worked.
            const auto kept = listed.size() == 1 &&
                              std::find (told.begin(), told.end(), listed[0].name) != told.end() &&
                              loaded (listed[0].path).params[0].second == saved;
            lost += kept ? 0 : 1;
            if (kept)
            {
                EXPECT_EQ (fileNames (folder).size(), 1u) << "round " << round << ": a twin was left";
            }
        }
        RecordProperty (std::string (race.what) + ": rounds both saves were told they worked",
                        std::to_string (bothTold));
        EXPECT_EQ (lost, 0) << "of " << rounds << " rounds, " << bothTold << " with both saves told they worked";
    }
}

TEST_F (PresetMenuActions, WritingAFolderRemovesTheTemporaryFilesOfDeadWriters)
{
    const auto ended = ::fork();
    if (ended == 0)
        ::_exit (0);
    ASSERT_GT (ended, 0);
    // The child has to be collected, because until then its process id still exists and its writer
    // would not look dead.
    ASSERT_EQ (::waitpid (ended, nullptr, 0), ended);
    const auto dead = std::to_string (ended), alive = std::to_string (::getpid());

    // Sets the file's modification time back by the given age, so the test need not wait for files
    // to grow old.
    const auto leftover = [this] (const std::string& name, std::chrono::seconds age)
    {
        const auto path = first.write (name, "TAMSIC-PRESET 1\n");
        std::filesystem::last_write_time (path, std::filesystem::file_time_type::clock::now() - age);
    };
    using std::chrono::seconds;
    // A dead owner is enough for removal, even at age 0. The next file belongs to this living
    // process but is 90 seconds old, so it goes too.
    leftover ("Lead.tmpreset.tmp-" + dead + "-4", seconds (0));
    leftover ("Other.tmpreset.tmp-" + alive + "-7", seconds (90));
    leftover ("Lead.tmpreset.tmp-" + alive + "-8", seconds (1)); // a write of this process still going on
    // Dead owner and old, but the name does not have the form of a preset's temporary file, so it
    // stays. The plain preset after it stays however old it is.
    leftover ("Notes.tmp-" + dead + "-x", seconds (90));
    leftover ("Old.tmpreset", seconds (3600));

    ASSERT_TRUE (menu.saveAs ("Lead", false).ok());
    EXPECT_EQ (fileNames (first), (std::vector<std::string>{"Lead.tmpreset", "Lead.tmpreset.tmp-" + alive + "-8",
                                                            "Notes.tmp-" + dead + "-x", "Old.tmpreset"}));
}

TEST_F (PresetMenuActions, ASaveWaitsForAnotherWriterOfTheFolderAndFailsWhenItNeverLetsGo)
{
    ASSERT_TRUE (menu.saveAs ("Lead", false).ok());
    const auto before = readFile (first.path() / "Lead.tmpreset");
    setAmount (140.0f);

    // Takes the lock on the folder that saves also need, through a separate lock object that
    // stands in for another writer.
    brenn5::ui::AdvisoryLock elsewhere (first.folder, brenn5::ui::AdvisoryLock::Kind::folder);
    ASSERT_TRUE (elsewhere.enter());
    const auto start = juce::Time::getMillisecondCounter();
    const auto result = menu.saveAs ("lead", true);
    // The elapsed time shows that the save really waited for the lock instead of giving up at
    // once.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, tamsic::files::FolderWriteLock::maximumWaitMs);
    EXPECT_EQ (result.code, codes::writeFailed);
    EXPECT_EQ (fileNames (first), std::vector<std::string>{"Lead.tmpreset"});
    EXPECT_EQ (readFile (first.path() / "Lead.tmpreset"), before);

    elsewhere.exit();
    // The same save works once the lock is released, so the lock was all that stopped it.
    ASSERT_TRUE (menu.saveAs ("lead", true).ok());
    EXPECT_EQ (fileNames (first), std::vector<std::string>{"lead.tmpreset"});
}
