/*
 * Tests the art built into the program: the shared "family" set and the "wispel" product set. What
 * the store parsed from each contract is compared with hand-written numbers, with the decoded
 * master images and with the resource tables. Tests that use a store begin with freshStore(),
 * which deletes the previous one, so a Set pointer must not outlive its test. The family set can
 * be found at once, while the product set has to be registered first.
 */
#include "FakeArtSet.h"

#include "art/Store.h"

#include <TamsicFamilyArt.h>
#include <TamsicFamilyArt_wispel.h>
#include <gtest/gtest.h>

using tamsic::family::art::masterScale;
using tamsic::family::art::masterTag;
using tamsic::family::art::Store;

namespace
{
// Needed once per fresh store, before any lookup that should see the product. The name list and
// the file name list run in parallel: index i in both means the same resource.
void registerProduct (Store& store)
{
    store.registerSet ("wispel", TamsicFamilyArt_wispel::namedResourceList, TamsicFamilyArt_wispel::originalFilenames,
                       TamsicFamilyArt_wispel::namedResourceListSize, TamsicFamilyArt_wispel::getNamedResource);
}

// Every master file a set should hold, with the pixel size its contract gives.
std::map<juce::String, juce::Rectangle<int>> expectedMasters (const Store::Set& set)
{
    // Keyed by full file name, so a stem that two contract entries share counts once in the size
    // of the map.
    std::map<juce::String, juce::Rectangle<int>> sizes;

    // Index 0 is the "x2" master and index 1 the "x36" master, the same order as masterTag,
    // masterScale and knob.masters.
    for (size_t tag = 0; tag < 2; ++tag)
    {
        const auto suffix = juce::String ("_") + masterTag[tag] + ".png";

        for (const auto& [px, knob] : set.knobs)
        {
            const auto& grid = knob.masters[tag];
            // Integer division rounds the row count up so that a partly filled last row still
            // counts. 61 frames in 8 columns give (61 + 7) / 8 = 8 rows, so cells of 49 x 49 make
            // a sheet of 392 x 392.
            const juce::Rectangle<int> sheet (grid.cols * grid.cellW,
                                              (knob.frames + grid.cols - 1) / grid.cols * grid.cellH);
            // Bodies are single square pictures, while the caps and the light are sheets with a
            // cell per frame and share one size.
            sizes[knob.body + suffix] = sizes[knob.dimBody + suffix] = {grid.size, grid.size};
            sizes[knob.cap + suffix] = sizes[knob.dimCap + suffix] = sizes[knob.light + suffix] = sheet;
        }

        // Written out because the large master is not the plain scaled size: a lamp of 20 units is
        // 40 pixels at 2, but 73 rather than 72 at 3.6.
        if (set.hasLamp)
            sizes[set.lampBody + suffix] = sizes[set.lampLight + suffix] =
                tag == 0 ? juce::Rectangle<int> (40, 40) : juce::Rectangle<int> (73, 73);

        if (set.hasHeadKey)
            sizes[set.headKeyBody + suffix] = sizes[set.headKeyHover + suffix] =
                tag == 0 ? juce::Rectangle<int> (408, 54) : juce::Rectangle<int> (736, 98);

        // The deck is the one JPEG entry and covers the whole frame: 1100 x 680 units become 2200
        // x 1360 pixels in the first master.
        if (set.deck.isNotEmpty())
            sizes[set.deck + "_" + masterTag[tag] + ".jpg"] = {juce::roundToInt (set.frame.x * masterScale[tag]),
                                                               juce::roundToInt (set.frame.y * masterScale[tag])};

        // A crop's origin is its place in the scaled frame, but its file holds only the cropped
        // pixels. Without withZeroOrigin() the comparison with image.getBounds(), which starts at
        // 0, 0, would fail.
        for (const auto& [stem, crop] : set.crops)
            sizes[stem + suffix] = crop.at ((int)tag).withZeroOrigin();
    }

    return sizes;
}
} // namespace

// Compares in both directions: each image file must be named by the contract, and each name in the
// contract must have a file.
TEST (EmbeddedArt, EveryMasterDecodesToTheSizeItsContractGives)
{
    auto& store = freshStore();
    registerProduct (store);

    struct Case
    {
        const char* set;
        int files;
        size_t masters;
    };
    // Family: 4 knobs with 5 pictures, 2 lamp and 2 header key pictures make 24, times two masters
    // is 48. Product: a deck and 25 crops make 26, times two is 52. The files beyond these, three
    // and one, are not images and are skipped below.
    const Case cases[] = {{"family", 51, 48}, {"wispel", 53, 52}};

    for (const auto& c : cases)
    {
        const auto* set = store.find (c.set);
        ASSERT_NE (set, nullptr);
        EXPECT_EQ (set->count, c.files) << c.set;

        const auto expected = expectedMasters (*set);
        EXPECT_EQ (expected.size(), c.masters) << c.set;

        for (int i = 0; i < set->count; ++i)
        {
            const juce::String file = set->originalFilenames[i];

            if (!file.endsWith (".png") && !file.endsWith (".jpg"))
                continue;

            // Has to stop the test here, since expected.at (file) below throws for a name that is
            // not in the map.
            ASSERT_EQ (expected.count (file), 1u) << file << " is named by no contract entry";
            int size = 0;
            const auto* data = store.resource (*set, file, size);
            const auto image = Store::decode (data, (size_t)size);
            ASSERT_TRUE (image.isValid()) << file;
            EXPECT_EQ (image.getBounds(), expected.at (file)) << file;
            // JPEG has no alpha channel, so the deck decodes to RGB. The other masters must keep
            // their alpha.
            EXPECT_EQ (image.getFormat(), file.endsWith (".jpg") ? juce::Image::RGB : juce::Image::ARGB) << file;
        }

        // hasFile() takes a stem and a master index, so the name is split again:
        // "knob48_body_x36.png" becomes "knob48_body" and 1.
        for (const auto& [file, size] : expected)
            EXPECT_TRUE (
                store.hasFile (*set, file.upToLastOccurrenceOf ("_", false, false), file.contains ("_x36") ? 1 : 0))
                << file << " is missing";
    }
}

// Strictly less, not just less or equal, so a duplicate name fails too. The order is by byte
// value, which puts capitals before small letters.
TEST (EmbeddedArt, ResourceTablesAreSortedByResourceName)
{
    for (const auto* names : {TamsicFamilyArt::namedResourceList, TamsicFamilyArt_wispel::namedResourceList})
    {
        // The loop variable is a bare pointer that carries no length, so the matching size is
        // chosen by comparing table addresses.
        const auto count = names == TamsicFamilyArt::namedResourceList ? TamsicFamilyArt::namedResourceListSize
                                                                       : TamsicFamilyArt_wispel::namedResourceListSize;
        for (int i = 1; i < count; ++i)
            EXPECT_LT (std::strcmp (names[i - 1], names[i]), 0) << names[i];
    }

    // These are resource names, not file names: "Archivo-400.ttf" loses its dash and its dot
    // becomes an underscore.
    int size = 0;
    EXPECT_NE (TamsicFamilyArt::getNamedResource ("Archivo400_ttf", size), nullptr);
    EXPECT_NE (TamsicFamilyArt::getNamedResource ("knob48_body_x2_png", size), nullptr);
}

TEST (EmbeddedArt, ProductContractHoldsTheDeckLayout)
{
    auto& store = freshStore();
    // Checked before registering, to show that the set comes from registerProduct() and not from
    // an earlier test.
    EXPECT_EQ (store.find ("wispel"), nullptr);
    registerProduct (store);

    const auto* set = store.find ("wispel");
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->regions.size(), 3u);
    EXPECT_EQ (set->crops.size(), 25u);
    EXPECT_EQ (set->frame, juce::Point<int> (1100, 680));
    EXPECT_EQ (set->deck, "deck");
    EXPECT_EQ (set->mean, juce::Colour (0xff0d0f12));
    EXPECT_TRUE (set->hasHeader);
    EXPECT_FLOAT_EQ (set->headerH, 48.0f);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ (set->headerPits, (std::vector<juce::Point<float>>{{1060, 24}, {1068, 24}, {1076, 24}}));
    EXPECT_TRUE (set->knobs.empty());
    EXPECT_FALSE (set->hasLamp || set->hasHeadKey);

    const auto* style = store.region ("wispel", "style");
    ASSERT_NE (style, nullptr);
    EXPECT_EQ (style->type, "slide");
    // Region rectangles are in design units. The crop "slide_s2" below is this one doubled: 280,
    // 570, 240, 50 becomes 560, 1140, 480, 100.
    EXPECT_EQ (style->rect, juce::Rectangle<int> (280, 570, 240, 50));
    EXPECT_EQ (style->states, juce::StringArray ({"", "slide_s1", "slide_s2"}));
    // Seats are positions in the frame, not offsets into the region: the middle one, 400, is 280 +
    // 240 / 2. The middle light, 386 + 28 / 2, is centred on it.
    EXPECT_EQ (style->seats, (std::vector<float>{324, 400, 476}));
    EXPECT_FLOAT_EQ (style->seatY, 594.0f);
    EXPECT_EQ (style->cap, juce::Point<float> (72, 30));
    ASSERT_EQ (style->lights.size(), 3u);
    EXPECT_EQ (style->lights[1].file, "slide_l1");
    EXPECT_EQ (style->lights[1].rect, juce::Rectangle<int> (386, 598, 28, 11));

    const auto* util = store.region ("wispel", "util");
    ASSERT_NE (util, nullptr);
    EXPECT_EQ (util->states.size(), 8);
    EXPECT_EQ (util->keys,
               (std::vector<juce::Rectangle<float>>{{996, 545, 76, 30}, {996, 579, 76, 30}, {996, 613, 76, 30}}));
    // An unknown region in a known set and an unknown set both give null, so callers need only one
    // check.
    EXPECT_EQ (store.region ("wispel", "absent"), nullptr);
    EXPECT_EQ (store.region ("absent", "style"), nullptr);

    struct CropCase
    {
        const char* stem;
        juce::Rectangle<int> x2, x36;
    };
    // Where scaling gives fractions, the crop grows outward to whole pixels. "slide_l1" spans 386
    // to 414 units, which at 3.6 is 1389.6 to 1490.4, so it starts at 1389 and ends at 1491, 102
    // wide.
    const CropCase crops[] = {
        {"slide_s2", {560, 1140, 480, 100}, {1008, 2052, 864, 180}},
        {"slide_l1", {772, 1196, 56, 22}, {1389, 2152, 102, 41}},
        {"bay_m7", {1240, 1140, 500, 100}, {2232, 2052, 900, 180}},
        {"bay_l2", {1612, 1192, 56, 24}, {2901, 2145, 102, 44}},
        {"util_m3", {1980, 1070, 180, 230}, {3564, 1926, 324, 414}},
        {"util_l0", {2040, 1124, 56, 24}, {3672, 2023, 101, 44}},
    };

    for (const auto& c : crops)
    {
        ASSERT_EQ (set->crops.count (c.stem), 1u) << c.stem;
        EXPECT_EQ (set->crops.at (c.stem).x2, c.x2) << c.stem;
        EXPECT_EQ (set->crops.at (c.stem).x36, c.x36) << c.stem;
    }
}

// Needs no registerProduct() call: a fresh store already finds the family set.
TEST (EmbeddedArt, FamilyContractHoldsKnobsLampAndHeaderKey)
{
    auto& store = freshStore();
    const auto* set = store.find ("family");
    ASSERT_NE (set, nullptr);

    struct KnobCase
    {
        int px, frames;
        float frame;
        int size2, cellW2, cellH2, cols2, size36, cellW36, cellH36, cols36;
    };
    // The frame is 1.5 times the knob's size, and each master size is the frame scaled and
    // rounded: 48 gives 72, then 144 at 2 and 259 (from 259.2) at 3.6.
    const KnobCase knobs[] = {
        {48, 61, 72, 144, 49, 49, 8, 259, 84, 85, 8},
        {60, 61, 90, 180, 57, 58, 8, 324, 99, 100, 8},
        {72, 73, 108, 216, 65, 65, 9, 389, 114, 114, 9},
        {84, 91, 126, 252, 71, 70, 10, 454, 124, 126, 10},
    };

    ASSERT_EQ (set->knobs.size(), 4u);

    for (const auto& c : knobs)
    {
        const auto& k = set->knobs.at (c.px);
        EXPECT_EQ (k.frames, c.frames);
        EXPECT_FLOAT_EQ (k.frame, c.frame);
        // Centre and radius are fractions of the frame: a third of 72 is 24, half of the 48 pixel
        // knob.
        EXPECT_EQ (k.centre, juce::Point<float> (0.5f, 0.4916833f));
        EXPECT_FLOAT_EQ (k.radius, 0.33333331f);
        EXPECT_EQ (k.body, "knob" + juce::String (c.px) + "_body");
        EXPECT_EQ (k.dimCap, "knob" + juce::String (c.px) + "_capdim");
        EXPECT_EQ (k.masters[0].size, c.size2);
        EXPECT_EQ (k.masters[0].cellW, c.cellW2);
        EXPECT_EQ (k.masters[0].cellH, c.cellH2);
        EXPECT_EQ (k.masters[0].cols, c.cols2);
        EXPECT_EQ (k.masters[1].size, c.size36);
        EXPECT_EQ (k.masters[1].cellW, c.cellW36);
        EXPECT_EQ (k.masters[1].cellH, c.cellH36);
        EXPECT_EQ (k.masters[1].cols, c.cols36);
        // Both masters need one point per frame, or a late frame would index past the end.
        EXPECT_EQ ((int)k.masters[0].at.size(), c.frames);
        EXPECT_EQ ((int)k.masters[1].at.size(), c.frames);
    }

    EXPECT_EQ (set->knobs.at (48).mean, juce::Colour (24, 26, 30));
    EXPECT_EQ (set->knobs.at (84).mean, juce::Colour (24, 27, 30));

    // Each master has its own table in its own pixels, and neither can be computed from the other:
    // 38 * 1.8 is 68.4, while the large master holds 70.
    const auto& at2 = set->knobs.at (48).masters[0].at;
    const auto& at36 = set->knobs.at (48).masters[1].at;
    EXPECT_EQ (at2[0], juce::Point<int> (38, 67));
    EXPECT_EQ (at2[1], juce::Point<int> (36, 67));
    EXPECT_EQ (at2.back(), juce::Point<int> (66, 68));
    EXPECT_EQ (at36[0], juce::Point<int> (70, 122));
    EXPECT_EQ (at36[1], juce::Point<int> (66, 122));
    EXPECT_EQ (at36.back(), juce::Point<int> (120, 123));

    EXPECT_TRUE (set->hasLamp);
    EXPECT_EQ (set->lampSize, juce::Point<int> (20, 20));
    EXPECT_EQ (set->lampCentre, juce::Point<float> (10, 10));
    EXPECT_FLOAT_EQ (set->lampR, 3.6f);
    EXPECT_EQ (set->lampLight, "lamp_light");

    EXPECT_TRUE (set->hasHeadKey);
    EXPECT_EQ (set->headKeySize, juce::Point<int> (204, 27));
    // The cell leaves 2 units free on every side: 2 + 200 + 2 = 204 and 2 + 23 + 2 = 27.
    EXPECT_EQ (set->headKeyCell, juce::Rectangle<float> (2, 2, 200, 23));
    EXPECT_FLOAT_EQ (set->headKeyEdge, 1.1f);
    EXPECT_EQ (set->headKeyEnds, (std::array<int, 2>{16, 16}));
    EXPECT_EQ (set->headKeyHover, "headkey_hover");

    EXPECT_FALSE (set->hasHeader);
    EXPECT_EQ (set->frame, juce::Point<int>());
    EXPECT_TRUE (set->deck.isEmpty() && set->regions.empty() && set->crops.empty());
}

TEST (EmbeddedArt, LookupsFallBackToTheFamilySet)
{
    auto& store = freshStore();
    registerProduct (store);
    const auto* family = store.find ("family");
    const auto* product = store.find ("wispel");

    // The product has no knobs, so the family answers. A size that neither has gives null, not the
    // nearest size, and an unknown set name still falls back.
    EXPECT_EQ (store.setWithKnob ("wispel", 60), family);
    EXPECT_EQ (store.setWithKnob ("wispel", 50), nullptr);
    EXPECT_EQ (store.setWithKnob ("absent", 84), family);
    EXPECT_EQ (store.setWithLamp ("wispel"), family);
    EXPECT_EQ (store.setWithHeadKey ("wispel"), family);

    int size = -1;
    const auto* face = store.resource (*family, "Archivo-400.ttf", size);
    ASSERT_NE (face, nullptr);
    EXPECT_GT (size, 100000);
    // Compared by length because the first byte is zero, where a string comparison would stop.
    EXPECT_EQ (std::memcmp (face, "\x00\x01\x00\x00", 4), 0) << "a TrueType file";
    // File names are case-sensitive, and a failed lookup resets the size to 0 instead of leaving
    // the last one.
    EXPECT_EQ (store.resource (*family, "archivo-400.ttf", size), nullptr);
    EXPECT_EQ (size, 0);

    EXPECT_TRUE (store.hasFile (*product, "deck", 0));
    EXPECT_TRUE (store.hasFile (*product, "deck", 1));
    EXPECT_TRUE (store.hasFile (*family, "knob48_body", 1));
    // Unlike the setWith lookups, hasFile() looks only in the set it is given. A master index past
    // the last one gives false.
    EXPECT_FALSE (store.hasFile (*family, "deck", 0));
    EXPECT_FALSE (store.hasFile (*family, "knob48_body", 2));
}

TEST (EmbeddedArt, FontUsesTheFamilyFacesLoadedOnce)
{
    auto& store = freshStore();
    const auto bold = store.font (12.0f, true, 0.0f);
    const auto regular = store.font (12.0f, false, 0.05f);

    EXPECT_EQ (bold.getTypefaceName(), "Archivo");
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
    EXPECT_EQ (bold.getExtraKerningFactor(), 0.0f);
    // Slot 1 holds the bold face and slot 0 the regular one.
    EXPECT_EQ (bold.getTypefacePtr(), store.typefaces[1]);
    EXPECT_EQ (regular.getTypefacePtr(), store.typefaces[0]);
    EXPECT_FLOAT_EQ (regular.getExtraKerningFactor(), 0.05f);
    EXPECT_NE (store.typefaces[0], store.typefaces[1]);
    EXPECT_GT (bold.getStringWidthFloat ("Wispel"), 0.0f);

    const auto first = store.typefaces[0];
    // Height is no part of the loaded face, so asking for another height must leave the same
    // typeface object in place.
    store.font (20.0f, false, 0.0f);
    EXPECT_EQ (store.typefaces[0], first);
}

TEST (EmbeddedArt, DeckAveragesToTheContractMeanColour)
{
    auto& store = freshStore();
    registerProduct (store);
    const auto* set = store.find ("wispel");
    const auto deck = store.master (*set, set->deck, 0);
    ASSERT_TRUE (deck.isValid());

    // Maps the pixels once for the whole loop, which is much cheaper than asking the image for
    // each of almost three million pixels.
    const juce::Image::BitmapData pixels (deck, juce::Image::BitmapData::readOnly);
    double sums[3] = {};

    for (int y = 0; y < deck.getHeight(); ++y)
        for (int x = 0; x < deck.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            sums[0] += c.getRed();
            sums[1] += c.getGreen();
            sums[2] += c.getBlue();
        }

    // The mean stands in for the deck while it renders: it must not flash against it.
    const auto n = (double)deck.getWidth() * deck.getHeight();
    // The contract's mean is in whole steps and the JPEG is lossy, hence the tolerance: a red mean
    // of 13 accepts averages from 11.5 to 14.5.
    EXPECT_NEAR (sums[0] / n, set->mean.getRed(), 1.5);
    EXPECT_NEAR (sums[1] / n, set->mean.getGreen(), 1.5);
    EXPECT_NEAR (sums[2] / n, set->mean.getBlue(), 1.5);
}
