#include "presets/AtomicTempFile.h"
#include "presets/Files.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

using namespace tamsic::files;
using testing_support::readFile;

namespace
{
// Every fsync the writer makes while recording: what the descriptor names and what the target
// held at that moment.
struct SyncCall
{
    std::string fdPath;
    std::string targetContent;
};
bool recordSyncs = false;
std::string syncTarget;
std::vector<SyncCall> syncs;

std::vector<std::string> folderContents (const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

// Takes the place of the C library's fsync in this test binary, so the writer's flushes are seen.
extern "C" int fsync (int fd)
{
    using Sync = int (*) (int);
    static const auto real = reinterpret_cast<Sync> (dlsym (RTLD_NEXT, "fsync"));
    if (recordSyncs)
    {
        char buffer[4096] = {};
        const auto link = "/proc/self/fd/" + std::to_string (fd);
        const auto length = readlink (link.c_str(), buffer, sizeof (buffer) - 1);
        syncs.push_back ({std::string (buffer, length > 0 ? (size_t)length : 0), readFile (syncTarget)});
    }
    return real (fd);
}

TEST (PresetFolders, OnlyValidProductFolderNamesGiveFolders)
{
    for (const auto* bad : {"", ".", "..", "Wispel.", "Wispel ", "A/B", "A:B", "Tab\there", "Del\x7f"})
        EXPECT_TRUE (userPresetDirectoriesFor (false, "", "/home/u", "", bad).empty()) << bad;
    EXPECT_TRUE (userPresetDirectoriesFor (false, "", "/home/u", "", std::string (121, 'a')).empty());
    EXPECT_EQ (userPresetDirectoriesFor (false, "", "/home/u", "", std::string (120, 'a')).size(), 1u);
    EXPECT_EQ (userPresetDirectoriesFor (false, "", "/home/u", "", "Caf\xc3\xa9").size(), 1u);
}

TEST (PresetFolders, AccountFolderComesFirstThenADifferingSandboxHome)
{
    using List = std::vector<std::string>;
    const std::string tail = "/Tamsic Audio/Presets/Wispel De-Esser";
    EXPECT_EQ (userPresetDirectoriesFor (false, "", "/home/u", "", "Wispel De-Esser"),
               (List{"/home/u/.local/share" + tail}));
    EXPECT_EQ (userPresetDirectoriesFor (false, "", "/home/u", "/box", "Wispel De-Esser"),
               (List{"/home/u/.local/share" + tail, "/box/.local/share" + tail}));
    EXPECT_EQ (userPresetDirectoriesFor (false, "", "/home/u", "", "Wispel De-Esser", "/data"), (List{"/data" + tail}));
    EXPECT_EQ (userPresetDirectoriesFor (false, "", "", "", "Wispel De-Esser"), List{});
    EXPECT_EQ (userPresetDirectoriesFor (true, "C:\\AppData", "/home/u", "/box", "Wispel De-Esser"),
               (List{"C:\\AppData\\Tamsic Audio\\Presets\\Wispel De-Esser"}));
    EXPECT_EQ (userPresetDirectoriesFor (true, "", "/home/u", "", "Wispel De-Esser"), List{});
}

TEST (PresetFolders, SandboxHomeIsHomeOnlyWhenItDiffersFromTheAccountHome)
{
    const auto* saved = std::getenv ("HOME");
    const std::string previous = saved != nullptr ? saved : "";
    const auto account = accountHomeDirectory();
    ASSERT_FALSE (account.empty());

    setenv ("HOME", account.c_str(), 1);
    EXPECT_EQ (sandboxHomeDirectory(), "");
    EXPECT_EQ (defaultUserPresetDirectories ("Wispel De-Esser").size(), 1u);
    setenv ("HOME", "/var/sandbox/home", 1);
    EXPECT_EQ (sandboxHomeDirectory(), "/var/sandbox/home");
    EXPECT_EQ (defaultUserPresetDirectories ("Wispel De-Esser").size(), 2u);
    unsetenv ("HOME");
    EXPECT_EQ (sandboxHomeDirectory(), "");

    if (saved != nullptr)
        setenv ("HOME", previous.c_str(), 1);
}

TEST (AtomicWrite, CreatesTheFolderChainAndWritesWholeTextsOfAnySize)
{
    testing_support::TemporaryFolder folder;
    const auto target = folder.path() / "a" / "b" / "Soft Lead.tmpreset";

    std::string big (2 * 1048576 + 12345, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7 + 3);
    for (const auto& text : {std::string ("first"), std::string(), big, std::string ("last")})
    {
        ASSERT_TRUE (writeTextFileAtomic (target.string(), text));
        EXPECT_EQ (readFile (target), text);
        EXPECT_EQ (folderContents (target.parent_path()), std::vector<std::string>{"Soft Lead.tmpreset"});
    }
}

TEST (AtomicWrite, FlushesTheTemporaryFileBeforeTheRenameAndTheFolderAfterIt)
{
    testing_support::TemporaryFolder folder;
    const auto target = folder.path() / "Lead.tmpreset";
    folder.write ("Lead.tmpreset", "old");
    syncTarget = target.string();
    syncs.clear();

    recordSyncs = true;
    const auto written = writeTextFileAtomic (target.string(), "new");
    recordSyncs = false;

    ASSERT_TRUE (written);
    ASSERT_EQ (syncs.size(), 2u);
    EXPECT_EQ (syncs[0].fdPath.rfind ((folder.path() / "Lead.tmpreset.tmp-").string() + std::to_string (getpid()), 0),
               0u)
        << syncs[0].fdPath;
    EXPECT_EQ (syncs[0].targetContent, "old");
    EXPECT_EQ (syncs[1].fdPath, folder.text());
    EXPECT_EQ (syncs[1].targetContent, "new");
}

TEST (AtomicWrite, SkipsTakenTemporaryNamesAndGivesUpAfterSixtyFourWithoutTouchingTheTarget)
{
    testing_support::TemporaryFolder folder;
    const auto target = folder.path() / "Lead.tmpreset";
    folder.write ("Lead.tmpreset", "old");
    const auto tempName = [&] (std::uint64_t n)
    { return "Lead.tmpreset.tmp-" + std::to_string (getpid()) + "-" + std::to_string (n); };

    auto next = AtomicTempFile::sequence.load();
    for (std::uint64_t n = next; n < next + AtomicTempFile::maxTries; ++n)
        folder.write (tempName (n), "left behind");
    EXPECT_FALSE (writeTextFileAtomic (target.string(), "new"));
    EXPECT_EQ (readFile (target), "old");
    EXPECT_EQ (folderContents (folder.path()).size(), 1u + AtomicTempFile::maxTries);

    next = AtomicTempFile::sequence.load();
    for (std::uint64_t n = next; n < next + 5; ++n)
        folder.write (tempName (n), "left behind");
    EXPECT_TRUE (writeTextFileAtomic (target.string(), "new"));
    EXPECT_EQ (readFile (target), "new");
    EXPECT_EQ (folderContents (folder.path()).size(), 1u + AtomicTempFile::maxTries + 5);
}

TEST (AtomicWrite, AFailedRenameLeavesNoTemporaryFile)
{
    testing_support::TemporaryFolder folder;
    const auto target = folder.path() / "Lead.tmpreset";
    folder.write ("Lead.tmpreset/inside", "a folder in the way");

    EXPECT_FALSE (writeTextFileAtomic (target.string(), "new"));
    EXPECT_EQ (folderContents (folder.path()), std::vector<std::string>{"Lead.tmpreset"});
    folder.write ("blocker", "a file where a folder should be");
    EXPECT_FALSE (writeTextFileAtomic ((folder.path() / "blocker" / "x.tmpreset").string(), "new"));
}
