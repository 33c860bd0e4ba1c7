/*
 * Exercises the settings file that several processes share: where it lives, how a write combines
 * with what others wrote, and which files and writes are refused. Tests compare the raw file, a
 * fresh reading of it through onDisk(), and inMemory(), which shows what the Settings under test
 * last took over. A write needs the lock and starts from the file's present content; when it
 * fails, file and memory stay as they were. ScopedSettingsHome has to exist before any Settings,
 * because the paths come from the environment.
 */
#include "tests/support/ScopedSettingsHome.h"
#include "toolkit/OutsideText.h"
#include "toolkit/Settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using brenn5::ui::Settings;
using brenn5::ui::detail::PreferencesLock;
using brenn5::ui::detail::SharedSettingsFile;

// Asked for anew on each call, since a test may change the environment that the path depends on.
juce::File settingsFile()
{
    return SharedSettingsFile::getSettingsFile();
}

// What another process would find in the file.
juce::StringPairArray onDisk()
{
    // A negative delay turns off JUCE's timed saving; nothing is changed here, so reading leaves
    // the file as it was.
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    return juce::PropertiesFile (settingsFile(), options).getAllProperties();
}

// Another process rewriting the whole file.
void writeAsAnotherProcess (const juce::StringPairArray& values)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    // Without this the PropertiesFile would load the old keys first and save them again next to
    // the new ones.
    settingsFile().deleteFile();
    juce::PropertiesFile other (settingsFile(), options);
    for (const auto& key : values.getAllKeys())
        other.setValue (key, values[key]);
    ASSERT_TRUE (other.save());
}

// Looks at memory without refreshing it. The marker tells a missing key from one with an empty
// value.
juce::String inMemory (Settings& settings, const juce::String& key)
{
    return settings.file().getUserSettings()->getValue (key, "<absent>");
}

struct SettingsFixture : ::testing::Test
{
    // Has to come first: the environment must point to the temporary home before settings is built
    // and until it is destroyed.
    testing_support::ScopedSettingsHome home;
    Settings settings;
};
} // namespace

TEST_F (SettingsFixture, FreshHomeGetsFolderAndPrivateLockFileAtOnceAndTheFileWithTheFirstWrite)
{
    const auto folder = home.configHome().getChildFile ("Tamsic Audio");
    EXPECT_EQ (settingsFile(), folder.getChildFile ("TamsicUI.settings"));
    const auto lockFile = folder.getChildFile ("TamsicUI.settings.lock");
    // The Settings built by the fixture has made the folder and the lock file already, before any
    // write.
    ASSERT_TRUE (lockFile.existsAsFile());
    // The word struct is needed because the function stat hides the type of that name; the braces
    // zero the fields.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (lockFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_FALSE (settingsFile().exists());

    // A key missing from the user file comes from the all-users file, then from the default.
    const auto allUsers = home.allUsersConfig().getChildFile ("Tamsic Audio").getChildFile ("TamsicUI.settings");
    ASSERT_TRUE (allUsers.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (allUsers.replaceWithText (R"(<PROPERTIES><VALUE name="checkForUpdates" val="0"/></PROPERTIES>)"));
    auto* user = settings.file().getUserSettings();
    ASSERT_NE (user, nullptr);
    EXPECT_FALSE (user->getBoolValue (Settings::checkForUpdatesKey, Settings::checkForUpdatesDefault));
    EXPECT_TRUE (user->getBoolValue (Settings::showTooltipsKey, Settings::showTooltipsDefault));
    EXPECT_FALSE (settingsFile().exists());

    EXPECT_TRUE (settings.setEditorSize ("Wispel", {1320, 816}));
    EXPECT_EQ (onDisk()["editor.Wispel.width"], "1320");
    EXPECT_EQ (onDisk()["editor.Wispel.height"], "816");
    EXPECT_FALSE (allUsers.loadFileAsString().contains ("editor"));
}

TEST (SharedSettingsFolders, TheUserFolderIsOnePathWhileOnlyTheFirstAllUsersFolderIsRead)
{
    testing_support::ScopedSettingsHome home;
    // XDG_CONFIG_HOME is a single path, so a colon in it belongs to the folder's name, while
    // XDG_CONFIG_DIRS is a list split at colons.
    const auto withColon = home.root().getChildFile ("config:2");
    ::setenv ("XDG_CONFIG_HOME", withColon.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (settingsFile().getFullPathName(),
               withColon.getChildFile ("Tamsic Audio").getChildFile ("TamsicUI.settings").getFullPathName());

    const auto list =
        home.allUsersConfig().getFullPathName() + ":" + home.root().getChildFile ("later").getFullPathName();
    ::setenv ("XDG_CONFIG_DIRS", list.toRawUTF8(), 1);
    const auto allUsers = home.allUsersConfig().getChildFile ("Tamsic Audio").getChildFile ("TamsicUI.settings");
    ASSERT_TRUE (allUsers.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (allUsers.replaceWithText (R"(<PROPERTIES><VALUE name="checkForUpdates" val="0"/></PROPERTIES>)"));
    // Built only now, after both variables are set, which is why this test does not use the
    // fixture.
    Settings settings;
    auto* user = settings.file().getUserSettings();
    ASSERT_NE (user, nullptr);
    EXPECT_FALSE (user->getBoolValue (Settings::checkForUpdatesKey, Settings::checkForUpdatesDefault));
}

TEST_F (SettingsFixture, KeysAnotherProcessRemovedDoNotComeBack)
{
    ASSERT_TRUE (settings.setValue ("first", 1));
    ASSERT_TRUE (settings.setValue ("second", 2));

    juce::StringPairArray theirs;
    theirs.set ("second", "22");
    writeAsAnotherProcess (theirs);

    // Memory takes the file's state as a whole rather than merging it, so the missing key goes
    // too.
    settings.file().refresh();
    EXPECT_EQ (inMemory (settings, "first"), "<absent>");
    EXPECT_EQ (inMemory (settings, "second"), "22");

    writeAsAnotherProcess (theirs);
    // No refresh comes before this write: it has to start from the file itself and add just its
    // own key.
    ASSERT_TRUE (settings.setValue ("third", 3));
    const auto disk = onDisk();
    EXPECT_FALSE (disk.containsKey ("first"));
    EXPECT_EQ (disk["second"], "22");
    EXPECT_EQ (disk["third"], "3");
}

TEST_F (SettingsFixture, AnEmptyFileHoldsNoSettingsWhileAnUnreadableOneIsNeverOverwritten)
{
    struct Case
    {
        const char* content;
        bool writes;
    };
    const Case cases[] = {
        {"", true},
        {"not a settings file", false},
        {"<SOMETHING><VALUE name=\"a\" val=\"1\"/></SOMETHING>", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        // Gives memory a value that is not in the file written next, so the checks can tell which
        // of the two survives.
        ASSERT_TRUE (settings.setValue ("before", "kept in memory"));
        ASSERT_TRUE (settingsFile().replaceWithText (c.content));

        EXPECT_EQ (settings.setValue ("after", "new"), c.writes);
        if (c.writes)
        {
            // The file wins over memory: the old key is gone from both, and just the new one is
            // written.
            EXPECT_EQ (onDisk().size(), 1);
            EXPECT_EQ (onDisk()["after"], "new");
            EXPECT_EQ (inMemory (settings, "before"), "<absent>");
            // and later writes go on working
            EXPECT_TRUE (settings.setValue ("later", "too"));
        }
        else
        {
            EXPECT_EQ (settingsFile().loadFileAsString(), c.content);
            EXPECT_EQ (inMemory (settings, "before"), "kept in memory");
            EXPECT_EQ (inMemory (settings, "after"), "<absent>");
        }
        settingsFile().deleteFile();
    }
}

TEST_F (SettingsFixture, WriteGivesUpAfterTheLockWaitAndMemoryStaysAsLastRead)
{
    ASSERT_TRUE (settings.setValue ("shared", "ours"));
    juce::StringPairArray theirs;
    theirs.set ("shared", "theirs");
    writeAsAnotherProcess (theirs);

    // A second lock object on the same path stands in for the other process.
    PreferencesLock elsewhere (settingsFile().getFullPathName() + ".lock");
    ASSERT_TRUE (elsewhere.enter());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (settings.setValue ("mine", "lost"));
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    // The lower bound shows that the write waited for the lock instead of failing at once, the
    // upper one that the wait ends.
    EXPECT_GE (waited, 149.0);
    EXPECT_LT (waited, 1000.0);

    // While the lock is held elsewhere a refresh changes nothing either, so memory still says ours
    // although the file already says theirs.
    settings.file().refresh();
    EXPECT_EQ (inMemory (settings, "shared"), "ours");
    EXPECT_EQ (inMemory (settings, "mine"), "<absent>");
    EXPECT_FALSE (onDisk().containsKey ("mine"));

    elsewhere.exit();
    // With the lock free again the write first takes in the other process's value, then adds its
    // own.
    EXPECT_TRUE (settings.setValue ("mine", "kept"));
    EXPECT_EQ (onDisk()["shared"], "theirs");
    EXPECT_EQ (onDisk()["mine"], "kept");
}

TEST_F (SettingsFixture, EditorAndControllerKeysOffTheMessageThreadRefuseTheirWholeBatch)
{
    struct Case
    {
        const char* threadOnlyKey;
        bool accepted;
    };
    // The dot is part of the reserved prefix: keys under "editor." and "controller." are refused
    // on another thread, "editorial" is not.
    const Case cases[] = {{"editor.Wispel.width", false},
                          {"controller.Wispel.default", false},
                          {"editorial", true},
                          {"updates.Wspl.page", true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.threadOnlyKey);
        // The first key would be accepted alone; it is here to show that one refused key stops the
        // whole batch.
        juce::NamedValueSet batch;
        batch.set ("updates.Wspl.latest", "2.0.0");
        batch.set (c.threadOnlyKey, "900");

        bool result = !c.accepted;
        std::thread worker ([&] { result = settings.file().update (batch); });
        worker.join();

        EXPECT_EQ (result, c.accepted);
        EXPECT_EQ (onDisk().containsKey ("updates.Wspl.latest"), c.accepted);
        EXPECT_EQ (onDisk().containsKey (c.threadOnlyKey), c.accepted);
        settingsFile().deleteFile();
    }

    // The message thread may write them.
    EXPECT_TRUE (settings.setValue ("editor.Wispel.width", 900));
    EXPECT_EQ (onDisk()["editor.Wispel.width"], "900");
}

TEST_F (SettingsFixture, WritingTheStoredTextLeavesTheFileAloneAndKeysAreCaseSensitive)
{
    // JUCE would not write the comment back, so its survival shows that the file was not
    // rewritten. The stored text for false is 0.
    const juce::String handWritten = "<?xml version=\"1.0\"?>\n<!-- kept as written -->\n"
                                     "<PROPERTIES><VALUE name=\"showTooltips\" val=\"0\"/></PROPERTIES>\n";
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile().replaceWithText (handWritten));
    const auto before = settingsFile().loadFileAsString();

    EXPECT_TRUE (settings.setValue (Settings::showTooltipsKey, false));
    EXPECT_EQ (settingsFile().loadFileAsString(), before);

    EXPECT_TRUE (settings.setValue ("ShowTooltips", false));
    EXPECT_EQ (onDisk()["showTooltips"], "0");
    EXPECT_EQ (onDisk()["ShowTooltips"], "0");
    EXPECT_EQ (onDisk().size(), 2);
}

TEST_F (SettingsFixture, AWriteThatDoesNotReachTheDiskKeepsTheFileAndMemoryAsLastRead)
{
    ASSERT_TRUE (settings.setValue ("kept", "1"));

    // A file size limit makes the save fail, for root too (read-only folders do not stop root).
    rlimit previous{};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    auto limited = previous;
    // Only the soft limit is lowered, so it can be raised again afterwards; 16 bytes is too little
    // for a file with a setting in it.
    limited.rlim_cur = 16;
    // By default SIGXFSZ ends the process when the limit is exceeded; ignored, the write just
    // fails with an error. Limit and handler are both restored before the checks, so that test
    // output and later tests are not cut short.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
    const auto saved = settings.setValue ("dropped", "1");
    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (onDisk()["kept"], "1");

    EXPECT_EQ (inMemory (settings, "kept"), "1");
    EXPECT_EQ (inMemory (settings, "dropped"), "<absent>");
    // A change still marked as unsaved could reach the disk with a later save, after the caller
    // was told that it failed.
    EXPECT_FALSE (settings.file().getUserSettings()->needsToBeSaved());
}

TEST_F (SettingsFixture, AWriteThatWouldOutgrowWhatTheReaderTakesIsRefusedAndKeepsTheFile)
{
    // Three values of a MiB fit below the reader's 4 MiB; a fourth, with the file's markup, does not.
    const juce::String mebibyte (std::string (1 << 20, 'x'));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (settings.setValue ("large." + juce::String (i), mebibyte)) << i;
    const auto before = settingsFile().loadFileAsString();

    EXPECT_FALSE (settings.setValue ("large.3", mebibyte));
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_EQ (inMemory (settings, "large.3"), "<absent>");

    // Every process still reads the file, and smaller writes still go through.
    SharedSettingsFile opener;
    ASSERT_NE (opener.getUserSettings(), nullptr);
    EXPECT_EQ (opener.getUserSettings()->getValue ("large.2"), mebibyte);
    EXPECT_TRUE (settings.setValue ("showTooltips", false));
    EXPECT_EQ (onDisk()["showTooltips"], "0");
}

TEST_F (SettingsFixture, AWriteRemovesTheTemporaryFilesThatKilledWritersLeft)
{
    ASSERT_TRUE (settings.setValue ("first", 1));
    const auto folder = settingsFile().getParentDirectory();
    const auto leftover = [&folder] (const char* name, juce::RelativeTime age)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("<PROPERTIES>"));
        EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - age));
        return file;
    };
    // Leftovers are told by name and age: a name made of the settings file's own stem, _temp and
    // hex digits is removed at an age of 2 minutes, while one of 2 seconds stays. A file with
    // another stem stays even after an hour.
    const auto dead = leftover ("TamsicUI_temp5a3c91f0.settings", juce::RelativeTime::minutes (2));
    const auto numbered = leftover ("TamsicUI_temp5a3c91f02.settings", juce::RelativeTime::hours (30));
    const auto inFlight = leftover ("TamsicUI_temp0b7e2d44.settings", juce::RelativeTime::seconds (2));
    const auto unrelated = leftover ("Other_temp5a3c91f0.settings", juce::RelativeTime::hours (1));

    ASSERT_TRUE (settings.setValue ("second", 2));
    EXPECT_FALSE (dead.exists());
    EXPECT_FALSE (numbered.exists());
    EXPECT_TRUE (inFlight.exists()) << "a live writer may still rename it";
    EXPECT_TRUE (unrelated.exists());
    EXPECT_EQ (onDisk()["second"], "2");
}

TEST_F (SettingsFixture, TooltipChoiceReachesEveryListenerEvenWhenTheWriteFails)
{
    struct Listener : SharedSettingsFile::TooltipsListener
    {
        SharedSettingsFile* file = nullptr;
        bool leaveWhenTold = false;
        juce::Array<bool> heard;

        void tooltipsPreferenceChanged (bool enabled) override
        {
            heard.add (enabled);
            // Leaves the list while it is being walked; the listeners after it must still be told.
            if (leaveWhenTold)
                file->removeTooltipsListener (this);
        }
    };

    Listener first, leaving, last;
    leaving.file = &settings.file();
    leaving.leaveWhenTold = true;
    // The listener first is added twice and must still hear each change only once.
    for (auto* l : {&first, &leaving, &last, &first})
        settings.file().addTooltipsListener (l);

    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile().replaceWithText ("unreadable"));
    settings.setTooltipsEnabled (false);
    settings.setTooltipsEnabled (true);

    EXPECT_EQ (first.heard, juce::Array<bool> ({false, true}));
    EXPECT_EQ (leaving.heard, juce::Array<bool> ({false}));
    EXPECT_EQ (last.heard, juce::Array<bool> ({false, true}));
    EXPECT_EQ (settingsFile().loadFileAsString(), "unreadable");

    // The listeners are locals and go before the fixture's settings does, so they have to be taken
    // off; leaving did that itself.
    settings.file().removeTooltipsListener (&first);
    settings.file().removeTooltipsListener (&last);
}

TEST (SharedSettingsFileProcesses, TwoProcessesWritingDifferentKeysKeepEveryKey)
{
    testing_support::ScopedSettingsHome home;
    constexpr int writesPerProcess = 40;

    // No handle may exist at the fork: the child would share the parent's lock file description.
    const auto writeKeys = [] (const char* prefix)
    {
        // Built inside the lambda, so each process opens the lock file for itself after the fork.
        Settings settings;
        int lost = 0;
        for (int i = 0; i < writesPerProcess; ++i)
        {
            // A write that loses the lock race gives up after the wait; this caller tries again, and
            // sleeps between writes so that the other process gets its turn.
            const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
            while (!settings.setValue (prefix + juce::String (i), i))
                if (juce::Time::getMillisecondCounter() > giveUp)
                {
                    ++lost;
                    break;
                }
            juce::Thread::sleep (3);
        }
        return lost;
    };

    const auto child = ::fork();
    ASSERT_GE (child, 0);
    // _exit skips destructors and exit handlers, so the child runs no cleanup on the home it
    // shares with the parent and does not flush inherited test output again. An exit status holds
    // only 8 bits; the count of lost writes, at most 40, fits.
    if (child == 0)
        ::_exit (juce::jmin (writeKeys ("child."), 100));

    // EXPECT rather than ASSERT, so that the child is still waited for when a write here is lost.
    EXPECT_EQ (writeKeys ("parent."), 0);
    int status = 0;
    // The file is read only after the child has ended, when all 2 * 40 = 80 keys must be there.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);

    const auto disk = onDisk();
    EXPECT_EQ (disk.size(), 2 * writesPerProcess);
    for (int i = 0; i < writesPerProcess; ++i)
    {
        EXPECT_EQ (disk["parent." + juce::String (i)], juce::String (i));
        EXPECT_EQ (disk["child." + juce::String (i)], juce::String (i));
    }
}

namespace
{
// Elements nested this deep, as JUCE writes them on one line.
std::string nestedElements (int depth)
{
    // Depth counts the innermost, empty element, so 3 gives two opening tags, one empty element
    // and two closing tags.
    std::string text;
    for (int i = 1; i < depth; ++i)
        text += "<N>";
    text += "<N/>";
    for (int i = 1; i < depth; ++i)
        text += "</N>";
    return text;
}

// A settings file whose one value is an element nested this deep.
std::string nestedValue (int depth)
{
    // PROPERTIES and VALUE add two levels, so the file nests depth + 2 deep.
    return "<PROPERTIES><VALUE name=\"a\">" + nestedElements (depth) + "</VALUE></PROPERTIES>";
}
} // namespace

TEST_F (SettingsFixture, AFileJuceCannotReadSafelyIsRefusedAndLeftAsItIs)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // JUCE's decoder reads past the end of the file's buffer on this one
        {"truncated UTF-8", "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"\xe3"},
        // and its parser never returns on this one
        {"processing instruction in content", "<PROPERTIES><VALUE name=\"a\"><B<?x y?>\n?>text</VALUE></PROPERTIES>"},
        // and it reads the outside file, here for ever
        {"document type naming an outside file",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n<PROPERTIES/>"},
        // and it never returns from expanding these
        {"nested entity definitions",
         "<!DOCTYPE PROPERTIES [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><PROPERTIES><VALUE name=\"a\" val=\"&c;\"/></PROPERTIES>"},
        // and its parser recurses once per level, out of the stack here
        {"nesting deep enough to overflow the stack", nestedValue (40000)},
        // and here each write would add its indentation to every level
        {"nesting that would grow with each write", nestedValue (20000)},
        {"larger than a settings file may be", "<PROPERTIES><VALUE name=\"a\" val=\"" +
                                                   std::string (brenn5::maxSettingsFileBytes, 'x') +
                                                   "\"/></PROPERTIES>"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (settings.setValue ("before", "kept in memory"));
        ASSERT_TRUE (settingsFile().replaceWithData (c.bytes.data(), c.bytes.size()));

        EXPECT_FALSE (settings.setValue ("after", "new"));
        EXPECT_EQ (inMemory (settings, "before"), "kept in memory");

        // A process that opens the file only now finds no settings and cannot write either.
        SharedSettingsFile opener;
        EXPECT_EQ (opener.getUserSettings(), nullptr);
        juce::NamedValueSet values;
        values.set ("showTooltips", 1);
        EXPECT_FALSE (opener.update (values));

        juce::MemoryBlock after;
        ASSERT_TRUE (settingsFile().loadFileAsData (after));
        EXPECT_EQ (std::string (static_cast<const char*> (after.getData()), after.getSize()), c.bytes);
        settingsFile().deleteFile();
    }
}

TEST_F (SettingsFixture, AWriteWhoseFileTheReaderWouldRefuseIsRefusedAndChangesNothing)
{
    // The file puts a value that is XML inside two levels of its own, PROPERTIES and VALUE.
    constexpr int fileLevels = 2;
    constexpr auto deepest = brenn5::maxOutsideXmlDepth;

    // All of the file but the one character of a value "x".
    ASSERT_TRUE (settings.setValue ("before", "kept"));
    ASSERT_TRUE (settings.setValue ("value", "x"));
    // The size of everything but the value, the other key included. The value x is one byte, hence
    // the 1.
    const auto markup = (size_t)settingsFile().getSize() - 1;
    settingsFile().deleteFile();
    // Each x takes one byte and needs no escaping, so with 300 bytes of markup a file of 1000 gets
    // 700 of them.
    const auto filling = [markup] (size_t fileBytes)
    { return juce::String::repeatedString ("x", (int)(fileBytes - markup)); };

    struct Case
    {
        const char* what;
        juce::String value;
        bool accepted;
    };
    // Two levels come on top of the value's own: deepest - 2 just fits, deepest - 1 makes deepest
    // + 1 and is refused, and a value of deepest itself would give deepest + 2.
    const Case cases[] = {
        {"a few levels", nestedElements (20), true},
        {"as deep as the file may nest", nestedElements (deepest - fileLevels), true},
        {"a level deeper than the file may nest", nestedElements (deepest - fileLevels + 1), false},
        {"as deep as a value may be read", nestedElements (deepest), false},
        // No longer read as XML, so written as text.
        {"deeper than a value may be read", nestedElements (deepest + 1), true},
        {"as large as the file may be", filling (brenn5::maxSettingsFileBytes), true},
        {"a byte larger than the file may be", filling (brenn5::maxSettingsFileBytes + 1), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The last case's file was deleted, so this writes a small one to compare with. It also
        // drops that case's value from memory, which the absent check below relies on.
        ASSERT_TRUE (settings.setValue ("before", "kept"));
        juce::MemoryBlock before;
        ASSERT_TRUE (settingsFile().loadFileAsData (before));

        EXPECT_EQ (settings.setValue ("value", c.value), c.accepted);
        if (!c.accepted)
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (settingsFile().loadFileAsData (after));
            EXPECT_TRUE (after == before);
            EXPECT_EQ (inMemory (settings, "value"), "<absent>");
        }
        EXPECT_EQ (inMemory (settings, "before"), "kept");

        // A process that opens the file only now reads every setting, and later writes go on.
        SharedSettingsFile opener;
        ASSERT_NE (opener.getUserSettings(), nullptr);
        EXPECT_EQ (opener.getUserSettings()->getValue ("before"), "kept");
        // An accepted value must come back as the same text, which for XML holds because
        // nestedElements() writes it the way JUCE does.
        EXPECT_EQ (opener.getUserSettings()->getValue ("value", "<absent>"), c.accepted ? c.value : "<absent>");
        // The text "next" is as long as "kept", so this write fits even when the file is already
        // at its largest size.
        EXPECT_TRUE (settings.setValue ("before", "next"));
        EXPECT_EQ (onDisk()["before"], "next");
        settingsFile().deleteFile();
    }
}
