#include "presets/Store.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace tamsic::presets;

namespace
{
std::string presetText (const std::string& name, const std::string& product = "Wspl")
{
    std::string text;
    EXPECT_TRUE (serialize ({product, name, {{"amount", 0.5f}}, {}}, text).ok()) << name;
    return text;
}

std::vector<std::string> namesOf (const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back (e.name);
    return names;
}

// Two preset folders, the first preferred.
struct PresetStore : ::testing::Test
{
    testing_support::TemporaryFolder first, second;
    Store store{"Wspl", {first.text(), second.text()}};
};
} // namespace

TEST_F (PresetStore, ListsOnePresetPerNameIgnoringCaseSortedAndPassesOverEverythingElse)
{
    const auto firstLead = first.write ("Lead.tmpreset", presetText ("Lead"));
    second.write ("LEAD.tmpreset", presetText ("LEAD"));
    first.write ("bass.TMPRESET", presetText ("bass"));
    second.write ("Bass2.tmpreset", presetText ("BASS"));
    first.write ("b.tmpreset", presetText ("b"));
    first.write ("a.tmpreset", presetText ("Alpha"));
    auto damagedBody = presetText ("Damaged Body");
    damagedBody[damagedBody.size() - 2] ^= 1;
    first.write ("damaged.tmpreset", damagedBody);
    first.write ("other.tmpreset", presetText ("Other Product", "Othr"));
    first.write ("sub/nested.tmpreset", presetText ("Nested"));
    first.write (".tmpreset", presetText ("Extension Only"));
    first.write ("notes.txt", presetText ("Wrong Extension"));
    first.write ("junk.tmpreset", "not a preset at all\n");
    second.write ("folder.tmpreset/x", "a folder named like a preset");

    const auto entries = store.list();
    const auto names = namesOf (entries);
    ASSERT_EQ (names, (std::vector<std::string>{"Alpha", "b", "bass", "Damaged Body", "Lead"}))
        << ::testing::PrintToString (names);
    EXPECT_EQ (entries.back().path, firstLead);

    // Both case twins in one folder: exactly one of them is listed.
    first.write ("lead2.tmpreset", presetText ("lEaD"));
    EXPECT_EQ (store.list().size(), 5u);
}

TEST_F (PresetStore, ListingStopsAtTheFirstThousandPresetsInItsOwnOrder)
{
    // Written in a scrambled order over both folders, so that neither the disk's order nor the
    // folders' decide which presets make the list.
    std::vector<std::string> expected;
    for (int i = 0; i < 1500; ++i)
    {
        const auto number = (i * 7919) % 1500;
        char name[32];
        std::snprintf (name, sizeof (name), "Preset %05d", number);
        (number % 3 == 0 ? second : first).write ("p" + std::to_string (number) + ".tmpreset", presetText (name));
        if (number < 1000)
            expected.push_back (name);
    }
    std::sort (expected.begin(), expected.end());

    const auto names = namesOf (store.list());
    EXPECT_EQ (names.size(), 1000u);
    EXPECT_TRUE (names == expected) << "first listed: " << names.front() << ", last: " << names.back();
}

TEST_F (PresetStore, ListingLooksAtABoundedNumberOfEntriesOfAFolder)
{
    const auto cap = Store::maxExaminedPerFolder;
    for (size_t i = 0; i < cap + 200; ++i)
        first.write ("unrelated" + std::to_string (i) + ".txt", "x");
    for (int i = 0; i < 300; ++i)
        first.write ("p" + std::to_string (i) + ".tmpreset", presetText ("Preset " + std::to_string (i)));

    // The directory's own order decides which presets fall behind the first entries.
    size_t expected = 0, examined = 0;
    for (auto it = std::filesystem::directory_iterator (first.path()); examined < cap; ++it, ++examined)
        expected += it->path().extension() == ".tmpreset" ? 1 : 0;
    ASSERT_LT (expected, 300u);
    EXPECT_EQ (store.list().size(), expected);
}

TEST_F (PresetStore, ExistingForMatchesFileNamesIgnoringCaseAndReportsTheStoredName)
{
    Entry found;
    EXPECT_FALSE (store.existingFor ("Lead", found));

    const auto stored = second.write ("LEAD.tmpreset", presetText ("LEAD"));
    ASSERT_TRUE (store.existingFor ("  lead ", found));
    EXPECT_EQ (found.name, "LEAD");
    EXPECT_EQ (found.path, stored);
    EXPECT_FALSE (store.existingFor ("lead", found, stored)) << "the excepted file itself does not count";

    first.write ("Broken.tmpreset", "TAMSIC-PRESET 1\nproduct Wspl\nna");
    ASSERT_TRUE (store.existingFor ("broken", found));
    EXPECT_EQ (found.name, "broken");
    EXPECT_FALSE (store.existingFor ("   ", found));
}

TEST_F (PresetStore, LoadsOnlyExistingPresetFilesLyingDirectlyInAStoreFolder)
{
    const auto inFirst = first.write ("Lead.tmpreset", presetText ("Lead"));
    const auto nested = first.write ("sub/Lead.tmpreset", presetText ("Lead"));
    const auto capital = second.write ("Caps.TMPRESET", presetText ("Caps"));
    const auto onlyExtension = first.write (".tmpreset", presetText ("Ext"));
    testing_support::TemporaryFolder elsewhere;
    const auto outside = elsewhere.write ("Lead.tmpreset", presetText ("Lead"));
    const auto otherProduct = first.write ("Other.tmpreset", presetText ("Other", "Othr"));

    struct Case
    {
        std::string path;
        int code;
    };
    const auto notOwned = codes::notOwned;
    const Case cases[] = {
        {inFirst, 0},
        {first.text() + "/./Lead.tmpreset", 0},
        {capital, 0},
        {nested, notOwned},
        {first.text() + "/sub/../Lead.tmpreset", notOwned},
        {first.text() + "\\..\\Lead.tmpreset", notOwned},
        {outside, notOwned},
        {onlyExtension, notOwned},
        {first.text() + "/Missing.tmpreset", notOwned},
        {first.text() + "/sub", notOwned},
        {"", notOwned},
        {"Lead.tmpreset", notOwned},
        {otherProduct, codes::otherProduct},
    };
    for (const auto& c : cases)
    {
        Preset out;
        const auto result = store.load (c.path, out);
        EXPECT_EQ (result.code, c.code) << c.path << ": " << result.message;
        if (c.code == notOwned)
        {
            EXPECT_EQ (result.message, "That is not one of this plugin's presets.");
        }
        EXPECT_EQ (out.name.empty(), c.code != 0) << c.path;
    }
}
