/*
 * Tests the lamp and header key sprites that the store builds from master images. Results are
 * judged by their pixels and by the key strings found in the store's sprite and master caches,
 * which show the size, look and master used. Where pixels must be predictable, a small FakeArtSet
 * with its own contract replaces the family art. The fixture creates a fresh store for each test
 * and deletes whichever store exists afterwards.
 */
#include "ArtTestSupport.h"
#include "FakeArtSet.h"

#include "art/PixelOps.h"
#include "art/Store.h"

#include <gtest/gtest.h>

using namespace tamsic::family::art;

namespace
{
// The three numbers show up in sprite keys times 1000, so this glow reads ffffa030:800:100:500.
const Glow amber{juce::Colour (0xffffa030), 0.8f, 0.1f, 0.5f};

// Indexed by row of the striped master. All are opaque and different, so a blend with a
// neighbouring row or with empty pixels cannot pass for the right colour.
const juce::Colour rowColours[] = {juce::Colours::red,   juce::Colours::green,  juce::Colours::blue,
                                   juce::Colours::white, juce::Colours::yellow, juce::Colour (0xff402010)};

// A header-key master 8 pixels wide whose six rows each hold one colour, so any pixel read from
// another row, or from outside the image, shows in the result.
std::string striped()
{
    juce::Image image (juce::Image::ARGB, 8, 6, true, juce::SoftwareImageType());
    for (int y = 0; y < 6; ++y)
        image.clear ({0, y, 8, 1}, rowColours[y]);
    return encodedImage (image, juce::PNGImageFormat());
}

// The ends are passed as JSON text. The replacement is case-sensitive, so it leaves the "ends"
// property name alone.
std::string contract (const char* ends)
{
    return juce::String (
               R"({ "lamp": { "size": [20, 10], "centre": [10, 5], "r": 3, "body": "lamp_body", "light": "lamp_light" },
                              "headkey": { "size": [2, 6], "cell": [0, 0, 2, 6], "edge": 1, "ends": ENDS,
                                           "body": "key", "hover": "key" } })")
        .replace ("ENDS", ends)
        .toStdString();
}

// Holds x2 masters only, so tests with this set have to ask for sizes that the small master
// serves.
FakeArtSet::Files miniFiles (const char* ends)
{
    return {
        {"contract.json", contract (ends)},
        {"lamp_body_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 40, 20, juce::Colours::grey), juce::PNGImageFormat())},
        {"lamp_light_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 40, 20, juce::Colours::white), juce::PNGImageFormat())},
        {"key_x2.png", striped()},
    };
}

class HeaderSprites : public ::testing::Test
{
protected:
    // The store reference below is dead after this, so nothing may use it later than the test
    // body.
    void TearDown() override { delete Store::getIfExists(); }

    bool cachedMaster (const juce::String& key)
    {
        // The master cache is shared between threads and guarded by the store's lock. Its keys
        // read set|stem_tag, such as family|lamp_body_x36.
        const juce::ScopedLock sl (store.lock);
        return store.masterCache.contains (key);
    }

    Store& store = freshStore();
};
} // namespace

TEST_F (HeaderSprites, LampAtTwiceItsSizeIsTheLitMasterAndOnePixelMoreTakesTheLargeMaster)
{
    const auto* family = store.find ("family");
    // A JUCE image shares its pixels when copied, so without createCopy() addLight() would draw
    // into the cached master and spoil the sprite built from it below.
    auto lit = store.master (*family, "lamp_body", 0).createCopy();
    addLight (store.curve, store.master (*family, "lamp_light", 0), {}, lit, {}, 40, 40, amber);

    const auto lamp = store.lampSprite ("family", amber, 40);
    ASSERT_EQ (lamp.getBounds(), juce::Rectangle<int> (40, 40));
    EXPECT_TRUE (bytesOf (lamp) == bytesOf (lit));
    EXPECT_TRUE (store.spriteCache.contains ("family|lamp|40|ffffa030:800:100:500"));

    // Has to come before the 41 pixel call, which loads the large master. The lamp is 20 units
    // wide, so 40 pixels is exactly the x2 master and 41 is more than it holds.
    EXPECT_FALSE (cachedMaster ("family|lamp_body_x36"));
    EXPECT_EQ (store.lampSprite ("family", amber, 41).getWidth(), 41);
    EXPECT_TRUE (cachedMaster ("family|lamp_body_x36"));

    // The glow's colour is part of the key, so another colour must give an image of its own.
    auto red = amber;
    red.colour = juce::Colours::red;
    EXPECT_NE (store.lampSprite ("family", red, 40).getPixelData(), lamp.getPixelData());
    EXPECT_FALSE (store.lampSprite ("family", amber, 1).isValid());
}

TEST_F (HeaderSprites, ALampKeepsItsAspectAndSetsWithoutOneFallBackToTheFamilyLamp)
{
    FakeArtSet mini (miniFiles ("[0, 0]"));
    mini.registerWith (store, "mini");
    const auto lamp = store.lampSprite ("mini", amber, 30);
    // The height follows the contract's 20 x 10 units: 30 * 10 / 20 = 15.
    EXPECT_EQ (lamp.getBounds(), juce::Rectangle<int> (30, 15));
    EXPECT_TRUE (store.spriteCache.contains ("mini|lamp|30|ffffa030:800:100:500"));

    registerProductSet (store);
    const auto* family = store.find ("family");
    EXPECT_EQ (store.setWithLamp ("wispel"), family);
    EXPECT_EQ (store.setWithLamp ("not registered"), family);
    EXPECT_EQ (store.setWithHeadKey ("wispel"), family);
    EXPECT_EQ (store.setWithLamp ("mini"), store.find ("mini"));
}

TEST_F (HeaderSprites, HeaderKeysHaveTheirDeviceSizeAndOneKeyPerLookAndSize)
{
    struct Case
    {
        bool hover;
        float width, scale;
        int w, h;
        const char* key;
    };
    // Sizes are units times scale, rounded: 40.5 * 1.5 = 60.75 gives 61, and the height of 27
    // units gives 40.5. Two pixels is the smallest width accepted here.
    const Case cases[] = {
        {false, 100.0f, 2.0f, 200, 54, "family|headkey|headkey_body|200x54"},
        {true, 100.0f, 2.0f, 200, 54, "family|headkey|headkey_hover|200x54"},
        {false, 40.5f, 1.5f, 61, 40, "family|headkey|headkey_body|61x40"}, // 40.5 rounds to even
        {false, 1.0f, 2.0f, 2, 54, "family|headkey|headkey_body|2x54"},
    };
    for (const auto& c : cases)
    {
        const auto key = store.headKeySprite ("family", c.hover, c.width, c.scale);
        EXPECT_EQ (key.getBounds(), juce::Rectangle<int> (c.w, c.h)) << c.key;
        EXPECT_TRUE (store.spriteCache.contains (c.key)) << c.key;
    }

    // No sprite for a zero scale or for a side below two pixels: 0.7 * 2 = 1.4 rounds to a width
    // of 1, and 27 * 0.05 = 1.35 to a height of 1.
    EXPECT_FALSE (store.headKeySprite ("family", false, 100.0f, 0.0f).isValid());
    EXPECT_FALSE (store.headKeySprite ("family", false, 0.7f, 2.0f).isValid());
    EXPECT_FALSE (store.headKeySprite ("family", false, 100.0f, 0.05f).isValid());
}

TEST_F (HeaderSprites, HeaderKeysTakeTheLargeMasterJustAboveTwoPointZeroZeroOne)
{
    store.headKeySprite ("family", false, 50.0f, 2.001f);
    EXPECT_TRUE (cachedMaster ("family|headkey_body_x2"));
    EXPECT_FALSE (cachedMaster ("family|headkey_body_x36"));
    // The width differs from the first call on purpose. At 50 units both scales round to 100 x 54,
    // so the two calls would share one sprite key and the large master might never be loaded.
    store.headKeySprite ("family", false, 60.0f, 2.0011f);
    EXPECT_TRUE (cachedMaster ("family|headkey_body_x36"));
}

TEST_F (HeaderSprites, AKeyWhoseStripOrEndsReachPastItsMasterReadsOnlyItsOwnRow)
{
    // The master is 8 pixels for 2 design units: the centre strip would be 32 pixels wide, and ends
    // of 10 units 40 pixels, both far wider than the master.
    struct Case
    {
        const char* ends;
        float width;
    };
    for (const auto& c : {Case{"[0, 0]", 3.0f}, Case{"[10, 10]", 20.0f}, Case{"[10, 0]", 30.0f}})
    {
        // This deletes the store that the fixture's reference names, so the loop must use only
        // fresh.
        auto& fresh = freshStore();
        FakeArtSet mini (miniFiles (c.ends));
        mini.registerWith (fresh, "mini");
        const auto key = fresh.headKeySprite ("mini", false, c.width, 1.0f);
        ASSERT_EQ (key.getBounds(), juce::Rectangle<int> (int (c.width), 6)) << c.ends;
        // The key is 6 units high at scale 1 and the master has 6 rows, so each output row must be
        // its master row unchanged.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < key.getWidth(); ++x)
                ASSERT_EQ (key.getPixelAt (x, y), rowColours[y]) << c.ends << " at " << x << ", " << y;
    }
}

TEST_F (HeaderSprites, AHeaderKeyKeepsBothEndsAsDrawnAndFillsItsMiddleWithTheCentreStripMean)
{
    // 32 x 6 master pixels for 16 x 3 design units (2 per unit); every column and row differs.
    constexpr int mw = 32, mh = 6;
    // The largest values stay within a byte, so nothing wraps: red reaches 10 + 7 * 31 = 227,
    // green 220, and blue falls to 100.
    const auto colourAt = [] (int x, int y)
    { return juce::Colour (juce::uint8 (10 + 7 * x), juce::uint8 (20 + 40 * y), juce::uint8 (255 - 5 * x)); };
    juce::Image master (juce::Image::ARGB, mw, mh, true, juce::SoftwareImageType());
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x)
            master.setPixelAt (x, y, colourAt (x, y));

    FakeArtSet keys (FakeArtSet::Files{
        {"contract.json", R"({ "headkey": { "size": [16, 3], "cell": [0, 0, 16, 3], "edge": 1, "ends": [3, 2],
                                            "body": "key", "hover": "key" } })"},
        {"key_x2.png", encodedImage (master, juce::PNGImageFormat())}});
    keys.registerWith (store, "keys");

    // 24 units at scale 2 is 48 x 6 device pixels, the wide image's own size: an exact copy.
    const auto key = store.headKeySprite ("keys", false, 24.0f, 2.0f);
    ASSERT_EQ (key.getBounds(), juce::Rectangle<int> (48, 6));
    // Ends of 3 and 2 units are 6 and 4 master pixels. The centre strip covers columns 8 to 23.
    constexpr int left = 6, right = 4, stripStart = mw / 2 - 8, stripWidth = 16;
    for (int y = 0; y < mh; ++y)
    {
        int sums[3] = {};
        for (int x = stripStart; x < stripStart + stripWidth; ++x)
        {
            const auto c = colourAt (x, y);
            sums[0] += c.getRed(), sums[1] += c.getGreen(), sums[2] += c.getBlue();
        }
        // Adding half the width rounds to nearest: the red sum is 1896, a mean of 118.5, and (1896
        // + 8) / 16 = 119.
        const juce::Colour mean (juce::uint8 ((sums[0] + stripWidth / 2) / stripWidth),
                                 juce::uint8 ((sums[1] + stripWidth / 2) / stripWidth),
                                 juce::uint8 ((sums[2] + stripWidth / 2) / stripWidth));
        for (int x = 0; x < 48; ++x)
        {
            // The right end is counted from the far edge: output column 44 is master column 28.
            // Columns 6 to 43 hold the row's mean.
            const auto expected = x < left ? colourAt (x, y) : x >= 48 - right ? colourAt (x - 48 + mw, y) : mean;
            ASSERT_EQ (key.getPixelAt (x, y), expected) << x << ", " << y;
        }
    }
}
