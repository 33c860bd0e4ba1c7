#include "ArtTestSupport.h"
#include "FakeArtSet.h"

#include "art/Rebake.h"
#include "art/Store.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tamsic::family::art;

namespace
{
class Decks : public ::testing::Test
{
protected:
    void TearDown() override { settleAndDelete (store); }

    bool cachedMaster (const juce::String& key)
    {
        const juce::ScopedLock sl (store.lock);
        return store.masterCache.contains (key);
    }

    bool cachedDeck (int w, int h)
    {
        const juce::ScopedLock sl (store.lock);
        return store.deckCache.contains ("wispel|deck|" + juce::String (w) + "x" + juce::String (h));
    }

    Store& store = freshStore();
    const Store::Set& product = registerProductSet (store);
};

// The colours of an image's pixels inside a rectangle of it, for comparing RGB and ARGB images.
std::vector<juce::uint32> coloursIn (const juce::Image& image, juce::Rectangle<int> r, juce::Point<int> origin = {})
{
    std::vector<juce::uint32> colours;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            colours.push_back (image.getPixelAt (x - origin.x, y - origin.y).getARGB());
    return colours;
}
} // namespace

TEST_F (Decks, AtTwiceTheFrameTheDeckIsTheSmallMasterByteForByte)
{
    const auto deck = store.deck ("wispel", 2200, 1360);
    const auto master = store.master (product, "deck", 0);
    ASSERT_EQ (deck.getFormat(), juce::Image::RGB);
    ASSERT_EQ (deck.getBounds(), master.getBounds());
    EXPECT_TRUE (bytesOf (deck) == bytesOf (master));

    // 2201 pixels for 1100 units is 2.0009: still the small master; 2202 (2.0018) takes the large.
    EXPECT_TRUE (store.deck ("wispel", 2201, 1360).isValid());
    EXPECT_FALSE (cachedMaster ("wispel|deck_x36"));
    EXPECT_EQ (store.deck ("wispel", 2202, 1361).getWidth(), 2202);
    EXPECT_TRUE (cachedMaster ("wispel|deck_x36"));
    EXPECT_EQ (juce::Colour (product.mean), juce::Colour (0xff0d0f12)) << "the contract's mean is kept";
}

TEST_F (Decks, OnlyTheThreeLatestSizesOfASetStayCached)
{
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE (store.deck ("wispel", 110 * i, 68 * i).isValid());

    EXPECT_FALSE (cachedDeck (110, 68));
    EXPECT_TRUE (cachedDeck (220, 136));
    EXPECT_TRUE (cachedDeck (440, 272));
    // Asking again for a kept size makes it the newest, so the next one pushes out the other.
    store.deck ("wispel", 220, 136);
    store.deck ("wispel", 550, 340);
    EXPECT_TRUE (cachedDeck (220, 136));
    EXPECT_FALSE (cachedDeck (330, 204));
    const juce::ScopedLock sl (store.lock);
    EXPECT_EQ (store.deckSizes["wispel"].size(), 3u);
}

TEST_F (Decks, TwoWorkersAskingForOneDeckShareOneRender)
{
    store.master (product, "deck", 1); // decoded here, as the drain would
    std::atomic<int> ready{0};
    juce::Image results[2];
    std::vector<std::thread> workers;
    for (auto& result : results)
        workers.emplace_back (
            [&]
            {
                ready.fetch_add (1);
                while (ready.load() < 2)
                    std::this_thread::yield();
                result = store.deck ("wispel", 3000, 1855);
            });
    for (auto& t : workers)
        t.join();

    ASSERT_TRUE (results[0].isValid());
    EXPECT_EQ (results[0].getPixelData(), results[1].getPixelData());
    const juce::ScopedLock sl (store.lock);
    EXPECT_TRUE (store.flights.empty());
}

TEST_F (Decks, APaintersScopeRecordsTheDeckKeyAndRendersNothing)
{
    const Store::Deferring scope;
    EXPECT_FALSE (store.deck ("wispel", 300, 200).isValid());
    EXPECT_EQ (scope.missKey, "wispel|deck|300x200");
    EXPECT_FALSE (cachedDeck (300, 200));
    EXPECT_FALSE (store.deck ("not registered", 300, 200).isValid());
    EXPECT_FALSE (store.deck ("wispel", 1, 200).isValid());
}

TEST_F (Decks, ADeckWithoutAContractMeanGetsTheSampledOne)
{
    FakeArtSet plain (FakeArtSet::Files{
        {"contract.json", R"({ "frame": [20, 10], "deck": "deck" })"},
        {"deck_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 40, 20, juce::Colour (10, 200, 30)), juce::PNGImageFormat())}});
    plain.registerWith (store, "plain");
    EXPECT_EQ (store.find ("plain")->mean.getAlpha(), 0);
    ASSERT_TRUE (store.deck ("plain", 30, 15).isValid());
    EXPECT_EQ (juce::Colour (store.find ("plain")->mean), juce::Colour (10, 200, 30));
}

TEST_F (Decks, PatchesCoverTheirCropsAtTheBackdropsDeviceScale)
{
    const Glow glow{juce::Colour (0xff7ed4e6), 1.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* stem;
        const char* light;
        int w, h;
        juce::Rectangle<int> area;
    };
    const Case cases[] = {
        {"bay_m3", nullptr, 2200, 1360, {1240, 1140, 500, 100}},
        {"", "bay_l1", 2200, 1360, {1458, 1192, 56, 24}},
        {"", "bay_l1", 1100, 680, {729, 596, 28, 12}},
        {"", "bay_l1", 3960, 2448, {2624, 2145, 102, 44}},
        {"util_m2", "util_l1", 1650, 1020, {1485, 802, 135, 173}},
    };
    for (const auto& c : cases)
    {
        std::vector<Store::Lit> lits;
        if (c.light != nullptr)
            lits.push_back ({c.light, glow});
        const auto patched = store.patch ("wispel", c.stem, lits, c.w, c.h, {});
        EXPECT_EQ (patched.area, c.area) << c.stem << " " << c.w;
        ASSERT_TRUE (patched.image.isValid()) << c.stem << " " << c.w;
        EXPECT_EQ (patched.image.getBounds(), c.area.withZeroOrigin());
    }

    const auto nothing = store.patch ("wispel", "", {}, 2200, 1360, {});
    EXPECT_FALSE (nothing.image.isValid());
    EXPECT_TRUE (nothing.area.isEmpty());
    EXPECT_FALSE (store.patch ("wispel", "", {{"no such light", glow}}, 2200, 1360, {}).image.isValid());
}

TEST_F (Decks, ALitWithoutACropAndALiftOfGainOneChangeNothing)
{
    const Glow glow{juce::Colour (0xffffa030), 1.0f, 0.0f, 1.0f};
    const auto plain = store.patch ("wispel", "bay_m3", {}, 2200, 1360, {});
    const auto withStray = store.patch ("wispel", "bay_m3", {{"no such light", glow}}, 2200, 1360, {});
    EXPECT_TRUE (bytesOf (plain.image) == bytesOf (withStray.image));

    // The lifted patch of the plain deck, at a scale that filters, against the deck itself.
    const Lift flat{{400.0f, 300.0f, 100.0f, 50.0f}, 8.0f, 1.0f, 2.0f};
    const auto lifted = store.patch ("wispel", "", {}, 1650, 1020, {flat});
    ASSERT_TRUE (lifted.image.isValid());
    const auto deck = store.deck ("wispel", 1650, 1020);
    EXPECT_EQ (coloursIn (lifted.image, lifted.area, lifted.area.getPosition()), coloursIn (deck, lifted.area));

    auto raised = flat;
    raised.gain = 1.2f;
    const auto brighter = store.patch ("wispel", "", {}, 1650, 1020, {raised});
    ASSERT_EQ (brighter.area, lifted.area);
    const auto middle = lifted.area.getCentre() - lifted.area.getPosition();
    EXPECT_GT (brighter.image.getPixelAt (middle.x, middle.y).getBrightness(),
               lifted.image.getPixelAt (middle.x, middle.y).getBrightness());
}

TEST_F (Decks, RebakeStretchesTheHeldDeckWhileResizingAndRendersTheSizeReachedAfterThePause)
{
    juce::Component editor;
    Rebake rebake (editor);
    const auto draw = [&] (int w, int h)
    {
        juce::Image target (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (target);
        rebake.drawDeck (g, "wispel", {0, 0, w, h});
        return target;
    };

    draw (110, 68);
    EXPECT_EQ (rebake.shown, juce::Point<int> (110, 68));
    const auto held = rebake.image.getPixelData();
    // Time the drag from the end of that render, however long it took on this machine.
    rebake.changedAt = juce::Time::getMillisecondCounter();

    // A drag: sizes that come within 200 ms of the last accepted one show the held deck stretched.
    const auto stretched = draw (120, 74);
    draw (130, 80);
    EXPECT_EQ (rebake.shown, juce::Point<int> (110, 68));
    EXPECT_EQ (rebake.image.getPixelData(), held);
    EXPECT_EQ (rebake.wanted, juce::Point<int> (130, 80));
    EXPECT_TRUE (rebake.isTimerRunning());
    EXPECT_FALSE (cachedDeck (120, 74));
    EXPECT_EQ (stretched.getPixelAt (115, 70).getAlpha(), 255) << "the held deck fills the new size";

    ASSERT_TRUE (pumpUntil ([&] { return !rebake.isTimerRunning(); }, 1000));
    EXPECT_EQ (rebake.changedAt, 0u);
    draw (130, 80);
    EXPECT_EQ (rebake.shown, juce::Point<int> (130, 80));
    EXPECT_TRUE (cachedDeck (130, 80));
    EXPECT_FALSE (cachedDeck (120, 74));
}
