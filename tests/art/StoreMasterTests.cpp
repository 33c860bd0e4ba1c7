/*
 * Fixes what master() does for different callers. On the message thread it decodes and caches at
 * once; inside a Deferring scope it only notes the missed key; in a background job it returns an
 * invalid image and leaves a need in the store. The tests never pump the message loop, so recorded
 * needs stay in the queue to be inspected. The last test removes the message manager and lets many
 * threads ask for one master together.
 */
#include "ArtTestSupport.h"
#include "FakeArtSet.h"

#include "art/Store.h"

#include <gtest/gtest.h>

#include <thread>

using tamsic::family::art::ImageLru;
using tamsic::family::art::Store;

namespace
{
// A small set: two PNG masters at x2, a JPEG deck, and a file that is not an image.
FakeArtSet::Files masterFiles()
{
    return {
        {"knob48_cap_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 12, 10, juce::Colours::red), juce::PNGImageFormat())},
        {"knob48_body_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 8, 8, juce::Colours::blue), juce::PNGImageFormat())},
        {"deck_x2.jpg",
         encodedImage (filledImage (juce::Image::RGB, 40, 20, juce::Colours::grey), juce::JPEGImageFormat())},
        {"broken_x2.png", "not an image"},
    };
}

// Runs fn on a thread of its own, as a background job of the given quietness when asked.
template <typename Fn>
void onWorker (Fn&& fn)
{
    // Joined before returning, so fn may refer to locals of the test, and whatever it recorded is
    // visible to the checks that follow.
    std::thread (fn).join();
}

// Makes the calling thread look like a worker in the middle of a job, so it has to be created on
// the thread that then calls master(). The destructor sets the pointer to null, not to an earlier
// job, so scopes must not be nested.
struct JobScope
{
    explicit JobScope (bool quiet)
    {
        job.quiet = quiet;
        Store::Job::current() = &job;
    }
    ~JobScope() { Store::Job::current() = nullptr; }
    Store::Job job;
};

// Copies the queue under the lock and in its order, leaving out the data pointers, so tests can
// compare it with a plain list.
std::vector<std::pair<juce::String, bool>> needsOf (Store& store)
{
    const juce::ScopedLock sl (store.lock);
    std::vector<std::pair<juce::String, bool>> result;
    for (const auto& n : store.needs)
        result.emplace_back (n.key, n.quiet);
    return result;
}

class StoreMasters : public ::testing::Test
{
protected:
    Store& store = freshStore();
    FakeArtSet art{masterFiles()};
    // Declared after store and art because its lambda needs both. The name "test" is the part
    // before the bar in the keys below.
    const Store::Set* set = [this]
    {
        art.registerWith (store, "test");
        return store.find ("test");
    }();
};
} // namespace

TEST_F (StoreMasters, DecodeKeepsJpegAsRgbAndPngAsArgb)
{
    struct Case
    {
        const char* file;
        juce::Image::PixelFormat format;
        int w, h;
        juce::int64 cost;
    };
    // Costs are bytes of pixels: 40 x 20 at three bytes is 2400 for the JPEG, and 12 x 10 at four
    // bytes is 480 for the PNG.
    const Case cases[] = {
        {"deck_x2.jpg", juce::Image::RGB, 40, 20, 40 * 20 * 3},
        {"knob48_cap_x2.png", juce::Image::ARGB, 12, 10, 12 * 10 * 4},
    };

    for (const auto& c : cases)
    {
        int size = 0;
        const auto* data = store.resource (*set, c.file, size);
        const auto image = Store::decode (data, (size_t)size);
        ASSERT_TRUE (image.isValid()) << c.file;
        EXPECT_EQ (image.getFormat(), c.format) << c.file;
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.w, c.h)) << c.file;
        EXPECT_EQ (ImageLru::costOf (image), c.cost) << c.file;
        // The decoded image must hold its pixels in ordinary memory and not in a native platform
        // image.
        EXPECT_NE (dynamic_cast<juce::SoftwareImageType*> (image.getPixelData()->createType().get()), nullptr);
    }

    EXPECT_FALSE (Store::decode ("nope", 4).isValid());
}

TEST_F (StoreMasters, MessageThreadDecodesOnceAndCachesUnderTheSetAndStemKey)
{
    const auto cap = store.master (*set, "knob48_cap", 0);
    ASSERT_TRUE (cap.isValid());
    EXPECT_TRUE (store.masterCache.contains ("test|knob48_cap_x2"));
    // The same pixel data, not just equal pixels, shows that the second call was answered from the
    // cache.
    EXPECT_EQ (store.master (*set, "knob48_cap", 0).getPixelData(), cap.getPixelData());

    EXPECT_TRUE (store.master (*set, "deck", 0).isValid()) << "the .jpg fallback";
    EXPECT_FALSE (store.master (*set, "knob48_cap", 1).isValid()) << "no x36 file";
    EXPECT_FALSE (store.master (*set, "broken", 0).isValid());
    EXPECT_EQ (store.failedMasters.count ("test|broken_x2"), 0u) << "only drain passes record failures";
    EXPECT_TRUE (store.needs.empty());
}

TEST_F (StoreMasters, DeferringScopeRecordsTheFirstMissOnlyAndDecodesNothing)
{
    juce::String missKey;
    {
        Store::Deferring scope;
        EXPECT_FALSE (store.master (*set, "knob48_cap", 0).isValid());
        EXPECT_FALSE (store.master (*set, "knob48_body", 0).isValid());
        // Copied out because the scope, and the key with it, ends at the brace.
        missKey = scope.missKey;
    }

    // Both calls missed, but the second did not overwrite the first key.
    EXPECT_EQ (missKey, "test|knob48_cap_x2");
    EXPECT_EQ (store.masterCache.size(), 0u);
    EXPECT_TRUE (store.needs.empty());
    EXPECT_EQ (Store::Deferring::current(), nullptr);
}

TEST_F (StoreMasters, BackgroundCallersRecordNeedsInsteadOfDecoding)
{
    onWorker (
        [this]
        {
            JobScope job (false);
            EXPECT_FALSE (store.master (*set, "knob48_cap", 0).isValid());
            EXPECT_FALSE (store.master (*set, "knob48_cap", 0).isValid());
            EXPECT_TRUE (Store::wantsMain());
            // The job's own list keeps a key for each miss, while the shared queue checked below
            // holds the same key once.
            EXPECT_EQ (job.job.needs, (std::vector<juce::String>{"test|knob48_cap_x2", "test|knob48_cap_x2"}));
        });

    EXPECT_EQ (needsOf (store), (std::vector<std::pair<juce::String, bool>>{{"test|knob48_cap_x2", false}}));
    EXPECT_EQ (store.masterCache.size(), 0u);

    onWorker (
        [this]
        {
            EXPECT_FALSE (store.master (*set, "missing", 0).isValid());
            EXPECT_FALSE (Store::wantsMain()) << "a file that does not exist is no need";
        });
    EXPECT_EQ (store.needs.size(), 1u);
}

TEST_F (StoreMasters, AnOrdinaryRequestLiftsAQuietNeedAheadOfEveryQuietOne)
{
    auto ask = [this] (const char* stem, bool quiet)
    {
        onWorker (
            [this, stem, quiet]
            {
                JobScope job (quiet);
                store.master (*set, stem, 0);
            });
    };

    // The two quiet requests queue body, then cap. The ordinary one turns cap into an ordinary
    // need and moves it to the front, and the last quiet request must neither add it again nor
    // turn it back.
    ask ("knob48_body", true);
    ask ("knob48_cap", true);
    ask ("knob48_cap", false);
    ask ("knob48_cap", true);

    EXPECT_EQ (needsOf (store), (std::vector<std::pair<juce::String, bool>>{{"test|knob48_cap_x2", false},
                                                                            {"test|knob48_body_x2", true}}));
}

TEST_F (StoreMasters, CachedAndFailedMastersAnswerBackgroundCallersAtOnce)
{
    const auto cap = store.master (*set, "knob48_cap", 0);
    // Planted by hand: the file itself is a valid PNG, so it is this record that lets the worker
    // be answered without leaving a need.
    store.failedMasters.insert ("test|knob48_body_x2");

    onWorker (
        [this, &cap]
        {
            EXPECT_EQ (store.master (*set, "knob48_cap", 0).getPixelData(), cap.getPixelData());
            EXPECT_FALSE (store.master (*set, "knob48_body", 0).isValid());
            EXPECT_FALSE (Store::wantsMain());
        });

    EXPECT_TRUE (store.needs.empty());
}

TEST_F (StoreMasters, KeepReturnsTheFirstImageStoredUnderAKey)
{
    const auto first = filledImage (juce::Image::ARGB, 2, 2, juce::Colours::red);
    const auto second = filledImage (juce::Image::ARGB, 2, 2, juce::Colours::green);

    // An invalid image is not stored. If it were, it would hold the key and first could not be
    // kept on the next line.
    EXPECT_FALSE (store.keep (store.spriteCache, "k", {}).isValid());
    EXPECT_EQ (store.keep (store.spriteCache, "k", first).getPixelData(), first.getPixelData());
    // The later image loses, so callers that rendered the same key separately end up sharing one
    // image.
    EXPECT_EQ (store.keep (store.spriteCache, "k", second).getPixelData(), first.getPixelData());
    EXPECT_EQ (store.keep (store.spriteCache, "k", {}).getPixelData(), first.getPixelData());
}

TEST (StoreMastersWithoutMessageManager, ManyThreadsShareOneDecode)
{
    // A large noisy master, so that the callers overlap while it decodes.
    auto& store = freshStore();
    FakeArtSet art (FakeArtSet::Files{{"big_x2.png", encodedImage (noise (1200, 1200, 7), juce::PNGImageFormat())}});
    art.registerWith (store, "wispel");
    const auto* set = store.find ("wispel");

    // Without a message manager there is no message thread to leave the decoding to, so the
    // callers have to do it among themselves.
    juce::MessageManager::deleteInstance();

    constexpr int threadCount = 8;
    std::array<juce::Image, threadCount> images;
    // Each thread writes only its own slot of the array, so the results need no lock.
    runTogether (threadCount, [&] (int i) { images[(size_t)i] = store.master (*set, "big", 0); });

    // Creates the message manager again, on this thread, for the tests that run after this one.
    juce::MessageManager::getInstance();

    for (const auto& image : images)
    {
        ASSERT_TRUE (image.isValid());
        // One shared pixel buffer means that one decode served all callers; separate decodes would
        // give equal pixels in different buffers.
        EXPECT_EQ (image.getPixelData(), images[0].getPixelData());
    }

    EXPECT_TRUE (store.needs.empty());
    // The entries for a decode under way must be gone once the callers have returned.
    EXPECT_TRUE (store.flights.empty());
    EXPECT_TRUE (store.masterCache.contains ("wispel|big_x2"));
}
