/*
 * Covers the life of the shared store: creating it once under many threads, counting the scopes
 * that hold it, and emptying its caches when the last holder goes. A release on the message thread
 * trims at once, while one on another thread leaves the check to the message thread, so those
 * tests run the message loop. The remaining tests cover repeated registration and the font
 * fallback.
 */
#include "FakeArtSet.h"

#include "art/EditorScope.h"
#include "art/ProductScope.h"
#include "art/Store.h"

#include <gtest/gtest.h>

#include <thread>

using tamsic::family::art::EditorScope;
using tamsic::family::art::ProductScope;
using tamsic::family::art::Store;

namespace
{
// The image is cleared, so it is transparent; the caches only need something valid of a known
// size.
juce::Image solid (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// Puts an entry into each container that a trim has to empty, and one failure record that has to
// survive it.
void fillCaches (Store& store)
{
    const juce::ScopedLock sl (store.lock);
    store.spriteCache.add ("sprite", solid (4, 4));
    store.deckCache.add ("deck", solid (4, 4));
    store.masterCache.add ("master", solid (4, 4));
    store.nativeCache.push_back ({solid (2, 2).getPixelData(), solid (2, 2), 1, 16});
    // Matches the entry above: 2 x 2 pixels at four bytes each.
    store.nativeBytes = 16;
    store.deckSizes["wispel"] = {"deck"};
    store.queuedKeys.insert ("parked-job");
    store.parked.push_back ({"parked-job", [] (Store&) {}});
    store.failedMasters.insert ("kept|failure");
}

// One entry left anywhere makes this false. Of the queued keys only the planted one is looked at,
// so others may remain.
bool cachesEmpty (Store& store)
{
    const juce::ScopedLock sl (store.lock);
    return store.spriteCache.size() == 0 && store.deckCache.size() == 0 && store.masterCache.size() == 0 &&
           store.nativeCache.empty() && store.nativeBytes == 0 && store.deckSizes.empty() && store.parked.empty() &&
           store.queuedKeys.count ("parked-job") == 0;
}

void runMessages (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (Store, SixteenThreadsCallingGetAtOnceShareOneStore)
{
    // Removes any store left by an earlier test, so that the threads really compete to create it.
    delete Store::getIfExists();

    constexpr int threadCount = 16;
    std::array<Store*, threadCount> seen{};
    runTogether (threadCount, [&seen] (int i) { seen[(size_t)i] = &Store::get(); });

    for (auto* s : seen)
        EXPECT_EQ (s, &Store::get());

    EXPECT_EQ (Store::get().sets.count ("family"), 1u);
    EXPECT_NE (Store::get().find ("family"), nullptr);
}

TEST (Store, ScopesCountHoldersWithoutCreatingTheStore)
{
    delete Store::getIfExists();
    // The counts are compared with their values beforehand and not with zero, so holders that
    // already exist do not matter.
    const auto editors = Store::editorCount().load();
    const auto instances = Store::instanceCount().load();

    {
        ProductScope product;
        EditorScope editor;
        EXPECT_EQ (Store::editorCount().load(), editors + 1);
        EXPECT_EQ (Store::instanceCount().load(), instances + 1);
        // Neither scope may bring the store into being; that is left to get().
        EXPECT_EQ (Store::getIfExists(), nullptr);
    }

    EXPECT_EQ (Store::editorCount().load(), editors);
    EXPECT_EQ (Store::instanceCount().load(), instances);
}

TEST (Store, CachesLiveWhileAProcessorHoldsTheStoreAndEmptyWhenTheLastHolderGoes)
{
    auto& store = freshStore();
    FakeArtSet art (FakeArtSet::Files{{"contract.json", R"({ "frame": [1100, 680] })"}});
    art.registerWith (store, "wispel");
    ASSERT_NE (store.find ("wispel"), nullptr);
    store.typefaces[0] = juce::Typeface::createSystemTypefaceFor (juce::Font (12.0f));

    auto product = std::make_unique<ProductScope>();
    auto editor = std::make_unique<EditorScope>();
    fillCaches (store);

    editor.reset();
    // Gives a trim posted by the closing editor the chance to run, so the check below would notice
    // it.
    runMessages();
    EXPECT_FALSE (cachesEmpty (store)) << "an instance still holds the store";

    // The last holder goes on the message thread, so the caches are empty without running any
    // messages.
    product.reset();
    EXPECT_TRUE (cachesEmpty (store));
    // The parsed contract, the typefaces and the failure records are not caches in this sense and
    // outlive the trim.
    EXPECT_EQ (store.find ("wispel")->frame, juce::Point<int> (1100, 680));
    EXPECT_NE (store.typefaces[0], nullptr);
    EXPECT_EQ (store.failedMasters.count ("kept|failure"), 1u);
}

TEST (Store, ReleaseOffTheMessageThreadTrimsLaterUnlessAnEditorOpenedMeanwhile)
{
    auto& store = freshStore();

    // Joined at once, so the holder is already gone when the caller looks at the caches.
    auto releaseOnAnotherThread = [] (std::unique_ptr<ProductScope>& p) { std::thread ([&p] { p.reset(); }).join(); };

    auto product = std::make_unique<ProductScope>();
    fillCaches (store);
    releaseOnAnotherThread (product);
    EXPECT_FALSE (cachesEmpty (store)) << "the check waits for the message thread";
    runMessages();
    EXPECT_TRUE (cachesEmpty (store));

    product = std::make_unique<ProductScope>();
    fillCaches (store);
    releaseOnAnotherThread (product);
    {
        // Opened after the release but before its posted check has run. The check then finds a
        // holder and must leave the caches alone.
        EditorScope reopened;
        runMessages();
        EXPECT_FALSE (cachesEmpty (store));
    }
    // The editor closed at the brace above, on this thread, so the trim has already happened.
    EXPECT_TRUE (cachesEmpty (store));
}

TEST (Store, RegisteringANameTwiceKeepsTheFirstAndParsesItsContractOnce)
{
    auto& store = freshStore();
    FakeArtSet first (FakeArtSet::Files{{"contract.json", R"({ "deck": "first" })"}});
    FakeArtSet second (FakeArtSet::Files{{"contract.json", R"({ "deck": "second" })"}});
    first.registerWith (store, "wispel");
    second.registerWith (store, "wispel");

    EXPECT_EQ (store.find ("wispel")->deck, "first");
    // The first find() has read the contract by now; neither another find() nor region() may look
    // up a file again.
    const auto lookupsAfterFirstFind = first.lookups.load();
    store.find ("wispel");
    store.region ("wispel", "style");
    EXPECT_EQ (first.lookups.load(), lookupsAfterFirstFind);
    EXPECT_EQ (second.lookups.load(), 0);
}

TEST (Store, FontFallsBackToTheDefaultFaceWithoutTheFamilyTypefaces)
{
    auto& store = freshStore();
    // The family set registered by the store is replaced by one without typeface files.
    store.sets.erase ("family");
    FakeArtSet empty (FakeArtSet::Files{});
    // Works only because of the erase above, since registering a name that is taken keeps the
    // first set.
    empty.registerWith (store, "family");

    const auto bold = store.font (12.0f, true, 0.0f);
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getExtraKerningFactor(), 0.0f);

    const auto kerned = store.font (14.0f, false, 0.05f);
    EXPECT_FALSE (kerned.isBold());
    EXPECT_FLOAT_EQ (kerned.getExtraKerningFactor(), 0.05f);
    // NaN must come through unchanged. It is unequal even to itself, hence isnan() and not a
    // comparison.
    EXPECT_TRUE (std::isnan (store.font (10.0f, false, std::nanf ("")).getExtraKerningFactor()));

    EXPECT_EQ (store.typefaces[0], nullptr);
    // Set even though no typeface was found.
    EXPECT_TRUE (store.fontsLoaded);
}
