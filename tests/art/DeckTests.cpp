/*
 * Exercises the art store's whole-deck renders, its lit and lifted patches, and the resize logic
 * that draws a deck while the size is changing. Each test gets a fresh store with the product set
 * registered, and the teardown lets its jobs settle before deleting it. A deck request picks the
 * small or large master by device scale, renders at the asked size and keeps the result under a
 * key of set and size; the tests read those caches to tell which work was done. Background jobs
 * share the caches, so the helpers look at them under the store's lock.
 */
#include "ArtTestSupport.h"
#include "FakeArtSet.h"

#include "art/PixelOps.h"
#include "art/Rebake.h"
#include "art/Store.h"
#include "tests/support/SavePng.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tamsic::family::art;

namespace
{
class Decks : public ::testing::Test
{
protected:
    // The store is deleted here, so the references below must not be used after a test body ends.
    void TearDown() override { settleAndDelete (store); }

    bool cachedMaster (const juce::String& key)
    {
        // Keys have the form set|stem_tag, where the tag is x2 for the small master and x36 for
        // the large one.
        const juce::ScopedLock sl (store.lock);
        return store.masterCache.contains (key);
    }

    bool cachedDeck (int w, int h)
    {
        const juce::ScopedLock sl (store.lock);
        return store.deckCache.contains ("wispel|deck|" + juce::String (w) + "x" + juce::String (h));
    }

    // Declared before the product set, because registering needs the store and the returned set
    // belongs to it.
    Store& store = freshStore();
    const Store::Set& product = registerProductSet (store);
};

// The colours of an image's pixels inside a rectangle of it, for comparing RGB and ARGB images.
std::vector<juce::uint32> coloursIn (const juce::Image& image, juce::Rectangle<int> r, juce::Point<int> origin = {})
{
    // The rectangle is in backdrop coordinates, and origin is where the image's top-left pixel
    // lies in them. A patch and the whole deck can so be read with one rectangle.
    std::vector<juce::uint32> colours;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            colours.push_back (image.getPixelAt (x - origin.x, y - origin.y).getARGB());
    return colours;
}
} // namespace

TEST_F (Decks, AtTwiceTheFrameTheDeckIsTheSmallMasterByteForByte)
{
    // The frame is 1100 x 680 units, so this size is exactly scale 2, where the small master needs
    // no resampling.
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

    // Four sizes were asked for and three are kept, so the first one has gone: 220, 330 and 440
    // wide remain, oldest first.
    EXPECT_FALSE (cachedDeck (110, 68));
    EXPECT_TRUE (cachedDeck (220, 136));
    EXPECT_TRUE (cachedDeck (440, 272));
    // Asking again for a kept size makes it the newest, so the next one pushes out the other.
    store.deck ("wispel", 220, 136);
    // The order is now 330, 440, 220, so adding 550 drops 330 although 220 was rendered before it.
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
                // Each worker waits until both have arrived, so that the two requests start as
                // close together as possible.
                ready.fetch_add (1);
                while (ready.load() < 2)
                    std::this_thread::yield();
                result = store.deck ("wispel", 3000, 1855);
            });
    for (auto& t : workers)
        t.join();

    ASSERT_TRUE (results[0].isValid());
    // The same pixel data, not merely equal pixels: a second render would have made an image of
    // its own.
    EXPECT_EQ (results[0].getPixelData(), results[1].getPixelData());
    const juce::ScopedLock sl (store.lock);
    EXPECT_TRUE (store.flights.empty());
}

TEST_F (Decks, APaintersScopeRecordsTheDeckKeyAndRendersNothing)
{
    // While this scope lives, a deck that is not cached is noted in missKey and an invalid image
    // is returned.
    const Store::Deferring scope;
    EXPECT_FALSE (store.deck ("wispel", 300, 200).isValid());
    EXPECT_EQ (scope.missKey, "wispel|deck|300x200");
    EXPECT_FALSE (cachedDeck (300, 200));
    // An unknown set and a deck one pixel wide are refused as well, with an invalid image.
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
    // An alpha of 0 marks a mean that is not known yet; the first render fills it in. The picture
    // has one colour, so the sampled mean must be that colour exactly.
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
    // The third case is the second at half size. The fourth is 1.8 times the second, widened to
    // whole pixels: x from 2624.4 to 2725.2 becomes 2624..2726, 102 wide, and y from 2145.6 to
    // 2188.8 becomes 2145..2189, 44 high. The last case puts a stem and a light into one patch.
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

    // With no stem, light or lift there is nothing to cover, and a light without a crop does not
    // change that.
    const auto nothing = store.patch ("wispel", "", {}, 2200, 1360, {});
    EXPECT_FALSE (nothing.image.isValid());
    EXPECT_TRUE (nothing.area.isEmpty());
    EXPECT_FALSE (store.patch ("wispel", "", {{"no such light", glow}}, 2200, 1360, {}).image.isValid());
}

TEST_F (Decks, ALitWithoutACropAndALiftOfGainOneChangeNothing)
{
    const Glow glow{juce::Colour (0xffffa030), 1.0f, 0.0f, 1.0f};
    const auto plain = store.patch ("wispel", "bay_m3", {}, 2200, 1360, {});
    // The unknown light must be skipped without affecting the stem it was asked for with.
    const auto withStray = store.patch ("wispel", "bay_m3", {{"no such light", glow}}, 2200, 1360, {});
    EXPECT_TRUE (bytesOf (plain.image) == bytesOf (withStray.image));

    // The lifted patch of the plain deck, at a scale that filters, against the deck itself.
    const Lift flat{{400.0f, 300.0f, 100.0f, 50.0f}, 8.0f, 1.0f, 2.0f};
    // 1650 pixels for 1100 units is scale 1.5, so the patch has to be filtered exactly as the deck
    // is, or a seam would show around it.
    const auto lifted = store.patch ("wispel", "", {}, 1650, 1020, {flat});
    ASSERT_TRUE (lifted.image.isValid());
    const auto deck = store.deck ("wispel", 1650, 1020);
    EXPECT_EQ (coloursIn (lifted.image, lifted.area, lifted.area.getPosition()), coloursIn (deck, lifted.area));

    auto raised = flat;
    raised.gain = 1.2f;
    const auto brighter = store.patch ("wispel", "", {}, 1650, 1020, {raised});
    ASSERT_EQ (brighter.area, lifted.area);
    // The area is in backdrop pixels while the image starts at 0, 0, so the area's position is
    // taken off.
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

    // Nothing is held yet, so the first draw renders at once.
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
    // Only the latest size is remembered; 120 x 74 was passed over on the way and must not be
    // rendered later either.
    EXPECT_EQ (rebake.wanted, juce::Point<int> (130, 80));
    EXPECT_TRUE (rebake.isTimerRunning());
    EXPECT_FALSE (cachedDeck (120, 74));
    // This pixel lies outside the held 110 x 68, so it is opaque only if the deck was really
    // stretched and not drawn at its own size.
    EXPECT_EQ (stretched.getPixelAt (115, 70).getAlpha(), 255) << "the held deck fills the new size";

    ASSERT_TRUE (pumpUntil ([&] { return !rebake.isTimerRunning(); }, 1000));
    // Zero means that no change is pending, which lets the next draw accept its size and render.
    EXPECT_EQ (rebake.changedAt, 0u);
    draw (130, 80);
    EXPECT_EQ (rebake.shown, juce::Point<int> (130, 80));
    EXPECT_TRUE (cachedDeck (130, 80));
    EXPECT_FALSE (cachedDeck (120, 74));
}

TEST_F (Decks, ALitPatchAddsItsLightExactlyOverItsCrop)
{
    // At twice the frame the patch is the working image byte for byte, so the light must sit
    // exactly where the crop says.
    const Glow glow{juce::Colour (0xff7ed4e6), 1.0f, 0.0f, 1.0f};
    const auto crop = product.crops.at ("bay_l1").at (0);
    const auto lit = store.patch ("wispel", "", {{"bay_l1", glow}}, 2200, 1360, {});
    ASSERT_EQ (lit.area, crop);

    // The light is added to a copy, so the bare crop stays available to prove below that the light
    // changed something.
    const auto unlit = copyRect (store.master (product, "deck", 0), crop);
    auto expected = unlit.createCopy();
    addLight (store.curve, store.master (product, "bay_l1", 0), {}, expected, {}, crop.getWidth(), crop.getHeight(),
              glow);
    // Without this check the comparison below would also pass if the light added nothing on both
    // sides.
    EXPECT_FALSE (bytesOf (expected) == bytesOf (unlit)) << "the light shows";
    EXPECT_TRUE (bytesOf (lit.image) == bytesOf (expected));
    testing_support::savePng (lit.image, "deck_patch_lit_bay_l1.png");
}

TEST_F (Decks, ALiftShadesItsRoundedRectangleAndLeavesTheCornersOutsideTheRadius)
{
    // 100 x 50 units with corners of 20, at twice the frame: 200 x 100 master pixels, radius 40.
    const Lift rounded{{400.0f, 300.0f, 100.0f, 50.0f}, 20.0f, 1.5f, 0.0f};
    const auto lifted = store.patch ("wispel", "", {}, 2200, 1360, {rounded});
    ASSERT_TRUE (lifted.image.isValid());
    testing_support::savePng (lifted.image, "deck_patch_rounded_lift.png");
    const auto deck = store.deck ("wispel", 2200, 1360);
    const auto at = [&] (const juce::Image& image, juce::Point<int> p, juce::Point<int> origin)
    { return image.getPixelAt (p.x - origin.x, p.y - origin.y).getBrightness(); };

    struct Case
    {
        const char* where;
        juce::Point<int> pixel; // in device pixels of the whole backdrop
        bool brighter;
    };
    // The lift covers x 800..1000 and y 600..700. The top-left corner's circle is centred on (840,
    // 640), and the centre of pixel (801, 601) is 38.5 away on both axes, about 54.4 in all, so it
    // lies beyond the radius of 40. The bottom-right pixel mirrors it. The edge pixels are just as
    // close to the border but on its straight parts.
    const Case cases[] = {
        {"inside the top-left corner's cut", {801, 601}, false},
        {"inside the bottom-right corner's cut", {998, 698}, false},
        {"at the middle of the top edge", {900, 601}, true},
        {"at the middle of the left edge", {801, 650}, true},
        {"in the middle", {900, 650}, true},
    };
    for (const auto& c : cases)
    {
        const auto before = at (deck, c.pixel, {}), after = at (lifted.image, c.pixel, lifted.area.getPosition());
        if (c.brighter)
            EXPECT_GT (after, before) << c.where;
        else
            EXPECT_EQ (after, before) << c.where;
    }
}

TEST_F (Decks, ALiftFarPastWhiteSaturatesInsteadOfTurningBlack)
{
    // A gain this large takes values far beyond what a table index can hold, so they must be
    // limited before the lookup.
    const Lift blinding{{400.0f, 300.0f, 100.0f, 50.0f}, 0.0f, 1.0e9f, 0.0f};
    const auto lifted = store.patch ("wispel", "", {}, 2200, 1360, {blinding});
    ASSERT_TRUE (lifted.image.isValid());
    const auto before = store.deck ("wispel", 2200, 1360).getPixelAt (900, 650);
    const auto after = lifted.image.getPixelAt (900 - lifted.area.getX(), 650 - lifted.area.getY());
    // Linear light times 1e9: every channel that held any light is full; black stays black.
    EXPECT_EQ (after.getRed(), before.getRed() > 0 ? 255 : 0);
    EXPECT_EQ (after.getGreen(), before.getGreen() > 0 ? 255 : 0);
    EXPECT_EQ (after.getBlue(), before.getBlue() > 0 ? 255 : 0);
    // Guards the three checks above, which a pure black pixel would pass without showing any
    // saturation.
    EXPECT_GT (after.getBrightness(), 0.9f);
}

TEST_F (Decks, PatchesOfATinyBackdropAreNothingAndLiftsStopAtTheFrame)
{
    const Lift lift{{400.0f, 300.0f, 100.0f, 50.0f}, 8.0f, 1.2f, 2.0f};
    const auto cached = store.spriteCache.size();
    // A side of 0 or 1 is too small for a backdrop, so even a stem that has a crop and a valid
    // lift must give nothing.
    for (const auto& size : {juce::Point<int> (0, 0), juce::Point<int> (1, 1360), juce::Point<int> (2200, 1)})
    {
        for (const auto* stem : {"", "bay_m3"})
        {
            const auto patched = store.patch ("wispel", stem, {}, size.x, size.y, {lift});
            EXPECT_FALSE (patched.image.isValid()) << size.toString() << " " << stem;
            EXPECT_TRUE (patched.area.isEmpty()) << size.toString() << " " << stem;
        }
    }
    // A refused patch must not leave an entry in the cache either.
    EXPECT_EQ (store.spriteCache.size(), cached);

    // A lift over the right edge of the 1100 x 680 frame: the patch ends where the deck ends.
    const Lift overTheEdge{{1080.0f, 300.0f, 60.0f, 40.0f}, 4.0f, 1.2f, 0.0f};
    for (const auto& size : {juce::Point<int> (2200, 1360), juce::Point<int> (1650, 1020)})
    {
        const auto patched = store.patch ("wispel", "", {}, size.x, size.y, {overTheEdge});
        ASSERT_TRUE (patched.image.isValid()) << size.toString();
        EXPECT_EQ (patched.area.getRight(), size.x) << size.toString();
    }
    EXPECT_FALSE (store.patch ("wispel", "", {}, 2200, 1360, {{{1200.0f, 300.0f, 60.0f, 40.0f}, 4.0f, 1.2f, 0.0f}})
                      .image.isValid())
        << "a lift wholly outside the frame patches nothing";
}

TEST_F (Decks, PrepareDeckDecodesItsMasterAtOnceRendersTheDeckAndTheCropMastersOfItsScaleWhenIdle)
{
    struct Case
    {
        int w, h;
        const char* tag;
    };
    // 3960 pixels for 1100 units (3.6) takes the large masters; 2200 (2.0) the small ones.
    for (const auto& c : {Case{2200, 1360, "x2"}, Case{3960, 2448, "x36"}})
    {
        store.prepareDeck ("wispel", c.w, c.h);
        // Checked before any pumping, so only work done inside the call itself can have put the
        // master there.
        EXPECT_TRUE (cachedMaster (juce::String ("wispel|deck_") + c.tag)) << "decoded on this thread";
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                const juce::ScopedLock sl (store.lock);
                // Both containers are read under one lock, so that the two answers belong to the
                // same moment.
                return store.queuedKeys.empty() && store.needs.empty();
            },
            20000))
            << c.tag;
        EXPECT_TRUE (cachedDeck (c.w, c.h)) << c.tag;
        for (const auto& [stem, crop] : product.crops)
        {
            EXPECT_TRUE (cachedMaster ("wispel|" + stem + "_" + c.tag)) << stem;
            // The small scale has to come first: the second case loads the large masters, after
            // which their absence could no longer be checked.
            if (c.w == 2200)
            {
                EXPECT_FALSE (cachedMaster ("wispel|" + stem + "_x36")) << stem;
            }
        }
    }
}

TEST_F (Decks, RebakePreparesTheDeckAtTheOwnersDeviceScale)
{
    // Without a peer the device scale is the owner's transform times the desktop's scale times the
    // main display's.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // With no display to ask, as on a headless machine, a scale of 1 is assumed.
    const auto platform = display != nullptr ? display->scale : 1.0;
    juce::Component window, editor;
    window.addChildComponent (editor);
    editor.setTransform (juce::AffineTransform::scale (2.0f));
    Rebake rebake (editor);
    rebake.prepare ("wispel", {0, 0, 300, 200});

    // 300 x 200 units under the transform of 2 make 600 x 400, which a display scale of 1.5 would
    // turn into 900 x 600.
    const auto expected = juce::Point<int> (juce::roundToInt (600 * platform), juce::roundToInt (400 * platform));
    ASSERT_TRUE (pumpUntil ([&] { return cachedDeck (expected.x, expected.y); }, 10000)) << expected.toString();
}

TEST_F (Decks, ARenderThatThrowsWakesTheCallersWaitingForItAndLeavesNoFlight)
{
    FakeArtSet boom (FakeArtSet::Files{
        {"contract.json", R"({ "frame": [20, 10], "deck": "deck", "mean": "ff102030" })"},
        {"deck_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 40, 20, juce::Colour (10, 200, 30)), juce::PNGImageFormat())}});
    boom.registerWith (store, "boom");
    const auto* set = store.find ("boom");
    ASSERT_TRUE (store.master (*set, "deck", 0).isValid()); // decoded, so a worker can render too

    // The first render to reach its master inside the deck's flight throws, once the other caller
    // waits on that flight. A caller's first lookup is the deck's file check, before the flight;
    // the renderer's second is its master.
    std::shared_ptr<Store::Flight> flight;
    std::atomic<bool> thrown{false};
    std::mutex lookupsLock;
    std::map<std::thread::id, int> deckLookups;
    // Runs on whichever thread looks a file up, so the counts are kept per thread and guarded by a
    // mutex.
    boom.onLookup = [&] (const std::string& file)
    {
        if (file != "deck_x2.png")
            return;
        {
            const std::lock_guard<std::mutex> hold (lookupsLock);
            // The flag is touched only on a thread's second lookup, because the || stops at a
            // first one. Whoever sets it goes on to throw; the other caller finds it set when it
            // starts over, and renders normally. The mutex is released before the wait below, or
            // the other caller could not finish its own lookup and join the flight.
            if (++deckLookups[std::this_thread::get_id()] != 2 || thrown.exchange (true))
                return;
        }
        {
            const juce::ScopedLock sl (store.lock);
            // There is only one deck being rendered, so the first flight is the right one. This
            // copy keeps it alive for the test and is already included in the count taken next.
            flight = store.flights.begin()->second;
        }
        // A waiter holds the flight too.
        const auto holders = flight.use_count();
        // Waits up to 400 * 5 ms = 2 s for another holder to appear, then throws in either case.
        for (int i = 0; i < 400 && flight.use_count() == holders; ++i)
            juce::Thread::sleep (5);
        throw std::bad_alloc();
    };

    std::atomic<int> finished{0}, threw{0}, rendered{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 2; ++i)
        callers.emplace_back (
            [&]
            {
                // An exception that left a thread's function would terminate the whole program, so
                // it is caught and counted here.
                try
                {
                    rendered += store.deck ("boom", 30, 15).isValid() ? 1 : 0;
                }
                catch (const std::bad_alloc&)
                {
                    ++threw;
                }
                ++finished;
            });

    // A deadline instead of a plain join, so that a caller stuck on the flight is reported as a
    // failure and does not hang the run.
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (finished < 2 && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);
    if (finished < 2 && flight != nullptr)
    {
        ADD_FAILURE() << "a caller still waits on the flight of the render that threw";
        // Let it go, so that the test ends.
        {
            const juce::ScopedLock sl (store.lock);
            store.flights.clear();
        }
        // The mark has to be set before the signal, so that the woken caller sees a failed render
        // and not a finished one.
        flight->failed = true;
        flight->done.signal();
    }
    for (auto& t : callers)
        t.join();

    // The exception reaches just the caller whose render threw; the one that waited must not
    // receive it.
    EXPECT_EQ (threw.load(), 1);
    EXPECT_EQ (rendered.load(), 1) << "the waiter started over and rendered the deck itself";
    const juce::ScopedLock sl (store.lock);
    EXPECT_TRUE (store.flights.empty());
}
