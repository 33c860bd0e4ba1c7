/*
 * Serves small contract.json texts through a FakeArtSet and checks which field values the store
 * reads from them. The first test calls the static value readers directly. The others register the
 * fake set in a fresh store, let find() parse it and inspect the resulting Store::Set. Between
 * them they fix three separate outcomes for a value: cut or rounded when usable, replaced by a
 * default when unusable, and zero when its parent object is present without it.
 */
#include "FakeArtSet.h"

#include "art/Store.h"

#include <gtest/gtest.h>

using tamsic::family::art::Store;

namespace
{
// Dereferences the result of find() directly, so it relies on the registration just before it. The
// reference points at the store's set and must not be used once that store is gone.
const Store::Set& parsed (Store& store, FakeArtSet& art)
{
    art.registerWith (store, "test");
    return *store.find ("test");
}

juce::var json (const char* text)
{
    return juce::JSON::parse (text);
}
} // namespace

TEST (StoreContract, ValueReadersCutFractionsAndNeedEnoughItems)
{
    EXPECT_EQ (Store::rectOf (json ("[1.9, 2.9, 3.9, 4.9]")), juce::Rectangle<int> (1, 2, 3, 4));
    // Cutting goes towards zero: -1.9 becomes -1, where rounding down would give -2.
    EXPECT_EQ (Store::rectOf (json ("[-1.9, 2, 3, 4]")), juce::Rectangle<int> (-1, 2, 3, 4));
    // Three items are too few, and the result is a wholly empty rectangle, not one with three
    // fields filled in.
    EXPECT_EQ (Store::rectOf (json ("[1, 2, 3]")), juce::Rectangle<int>());
    EXPECT_EQ (Store::rectfOf (json ("[1.5, 2.25, 3, 4]")), juce::Rectangle<float> (1.5f, 2.25f, 3.0f, 4.0f));
    EXPECT_EQ (Store::rectfOf (json ("{\"x\": 1}")), juce::Rectangle<float>());
    EXPECT_EQ (Store::pointOf (json ("[5]")), juce::Point<float>());
    EXPECT_EQ (Store::pointOf (json ("[5.5, -2, 9]")), juce::Point<float> (5.5f, -2.0f));
    EXPECT_EQ (Store::pointOf ({}), juce::Point<float>());
}

TEST (StoreContract, KnobEntriesFollowTheirDefaultsAndSkipRules)
{
    auto& store = freshStore();
    // Entries "a" and "b" share px 48 on purpose. "b" also carries unusable values, a zero radius
    // and a centre with one item, which have to fall back to 1/3 and (0.5, 0.5).
    FakeArtSet art (FakeArtSet::Files{{"contract.json", R"({
        "knobs": {
            "a": { "px": 48, "frames": 61, "body": "first" },
            "b": { "px": 48, "frames": 61, "body": "second", "frame": 72.5, "radius": 0, "centre": [0.4],
                   "mean": [300, -5, 18.9],
                   "masters": { "x2": { "size": 144.9, "cols": 0, "cell": [48.5, 49.5],
                                        "at": [[1.5, 2.5], 7, [3]] } } },
            "noFrames": { "px": 60, "frames": 0 },
            "noPx": { "frames": 10 },
            "dims": { "px": 72.9, "frames": 5, "radius": 0.25, "centre": [0.25, 0.75], "mean": [1, 2],
                      "dim": { "body": "b", "cap": "c" } }
        } })"}});
    const auto& set = parsed (store, art);

    // Five entries give two knobs: "a" and "b" land on the same key 48, "noFrames" and "noPx" are
    // skipped, and "dims" is stored under 72, cut from 72.9.
    ASSERT_EQ (set.knobs.size(), 2u);

    const auto& later = set.knobs.at (48);
    EXPECT_EQ (later.body, "second") << "an equal px keeps the later entry";
    EXPECT_FLOAT_EQ (later.frame, 72.5f);
    EXPECT_FLOAT_EQ (later.radius, 1.0f / 3.0f);
    EXPECT_EQ (later.centre, juce::Point<float> (0.5f, 0.5f));
    // Each channel is cut and limited to 0..255: 300 gives ff, -5 gives 00 and 18.9 gives 18,
    // which is hex 12. Alpha is full.
    EXPECT_EQ (later.mean, juce::Colour (0xffff0012));
    // Two conversions meet in one master: size is cut, 144.9 to 144, while the cell sides are
    // rounded. A cols of 0 is raised to 1.
    EXPECT_EQ (later.masters[0].size, 144);
    EXPECT_EQ (later.masters[0].cols, 1);
    EXPECT_EQ (later.masters[0].cellW, 48) << "halves round to even";
    EXPECT_EQ (later.masters[0].cellH, 50);
    // Unusable items become (0, 0) and are not dropped, so the later points keep their index. Both
    // 1.5 and 2.5 round to the even 2.
    EXPECT_EQ (later.masters[0].at, (std::vector<juce::Point<int>>{{2, 2}, {}, {}}));
    EXPECT_EQ (later.masters[1].size, 0) << "a missing scale keeps its defaults";
    EXPECT_EQ (later.masters[1].cols, 1);
    EXPECT_TRUE (later.dimBody.isEmpty());

    const auto& dims = set.knobs.at (72);
    EXPECT_FLOAT_EQ (dims.radius, 0.25f);
    EXPECT_EQ (dims.centre, juce::Point<float> (0.25f, 0.75f));
    // A mean with only two items is not used, and the knob keeps this default colour.
    EXPECT_EQ (dims.mean, juce::Colour (0xff181a1e));
    EXPECT_EQ (dims.dimBody, "b");
    EXPECT_EQ (dims.dimCap, "c");
}

TEST (StoreContract, PresentObjectsReadMissingKeysAsZero)
{
    auto& store = freshStore();
    FakeArtSet art (FakeArtSet::Files{{"contract.json", R"({
        "lamp": {},
        "headkey": { "size": [20.5, 21.5], "ends": [4] },
        "header": { "pits": [[1, 2], [3]] },
        "frame": [1100.5, 680.4], "mean": [1, 2, 3],
        "regions": { "bay": { "type": "bay", "keys": [[1, 2, 3, 4]], "key": [5, 6, 7, 8],
                              "lights": [{ "file": "l0", "rect": [1.9, 2, 3, 4] }] } },
        "crops": { "a": { "x2": [1, 2, 3, 4] } }
    })"}});
    const auto& set = parsed (store, art);

    // An empty object still counts as present. Its radius then reads as 0, not as the 3.6 a set
    // without any lamp object has.
    EXPECT_TRUE (set.hasLamp);
    EXPECT_FLOAT_EQ (set.lampR, 0.0f);
    EXPECT_EQ (set.lampSize, juce::Point<int>());
    EXPECT_TRUE (set.hasHeadKey);
    EXPECT_EQ (set.headKeySize, juce::Point<int> (20, 22));
    EXPECT_FLOAT_EQ (set.headKeyEdge, 0.0f);
    // The exception to reading zero: an ends list that is too short leaves both ends at 16.
    EXPECT_EQ (set.headKeyEnds, (std::array<int, 2>{16, 16}));
    EXPECT_TRUE (set.hasHeader);
    EXPECT_FLOAT_EQ (set.headerH, 0.0f);
    EXPECT_EQ (set.headerPits, (std::vector<juce::Point<float>>{{1, 2}, {0, 0}}));
    EXPECT_EQ (set.frame, juce::Point<int> (1100, 680));
    EXPECT_EQ (set.mean, juce::Colour (0xff010203));

    const auto& bay = set.regions.at ("bay");
    // The single "key" rectangle is appended after those listed under "keys".
    EXPECT_EQ (bay.keys, (std::vector<juce::Rectangle<float>>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ (bay.lights[0].rect, juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (set.crops.at ("a").x2, juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (set.crops.at ("a").x36, juce::Rectangle<int>());
}

TEST (StoreContract, MissingOrBrokenContractsKeepTheDefaultsAndAreReadOnce)
{
    struct Case
    {
        const char* name;
        FakeArtSet::Files files;
    };
    // The zero byte case passes its length of 13 explicitly, because a string built from the bare
    // literal would end at that first byte and repeat the empty case.
    const Case cases[] = {
        {"no contract", {}},
        {"not JSON", {{"contract.json", "{ \"frame\": [1100, 680], "}}},
        {"empty", {{"contract.json", ""}}},
        {"starts with a zero byte", {{"contract.json", std::string ("\0{\"deck\":\"d\"}", 13)}}},
        {"not an object", {{"contract.json", "[1, 2, 3]"}}},
    };

    for (const auto& c : cases)
    {
        auto& store = freshStore();
        FakeArtSet art (c.files);
        const auto& set = parsed (store, art);
        // Taken after the first find(), so that the second one below can be shown to look up no
        // file, even when the first attempt yielded nothing.
        const auto lookups = art.lookups.load();

        EXPECT_TRUE (set.parsed) << c.name;
        EXPECT_TRUE (set.knobs.empty() && set.regions.empty() && set.crops.empty()) << c.name;
        EXPECT_FALSE (set.hasLamp || set.hasHeadKey || set.hasHeader) << c.name;
        EXPECT_FLOAT_EQ (set.headerH, 48.0f) << c.name;
        EXPECT_FLOAT_EQ (set.lampR, 3.6f) << c.name;
        EXPECT_EQ (set.frame, juce::Point<int>()) << c.name;
        EXPECT_TRUE (set.deck.isEmpty()) << c.name;
        EXPECT_EQ (set.mean, juce::Colour (0x00000000)) << c.name;

        store.find ("test");
        EXPECT_EQ (art.lookups.load(), lookups) << c.name << ": read again";
    }
}
