/*
 * Runs the store against real windows on a display, where painting must not decode and art arrives
 * later. A miss queues a job and records the component as waiting; the message loop is then pumped
 * until the job is done and the waiting component is repainted. Until then a knob shows a disc and
 * a deck a flat fill, each in the art's mean colour. Repaints are counted through a small desktop
 * component, while the images are checked by drawing into a separate target.
 */
#include "ArtTestSupport.h"
#include "FakeArtSet.h"

#include "art/KnobSprite.h"
#include "art/Rebake.h"
#include "art/Store.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

using tamsic::family::art::Store;

namespace
{
// Owns a desktop window, which is what makes it count as on screen, and counts how often it is
// painted.
struct Painter : juce::Component
{
    Painter (int x)
    {
        setBounds (x, 0, 40, 40);
        addToDesktop (0);
        setVisible (true);
    }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

} // namespace

TEST (StoreAsk, TwoPaintersMissingOneMasterShareOneJobAndAreBothRepaintedWithIt)
{
    wispel::test::ignoreXErrors();
    auto& store = freshStore();
    // The file name gives the master's key: cap_x2.png in the set "ask" becomes "ask|cap_x2".
    FakeArtSet art (
        FakeArtSet::Files{{"cap_x2.png", encodedImage (filledImage (juce::Image::ARGB, 6, 6, juce::Colours::red),
                                                       juce::PNGImageFormat())}});
    art.registerWith (store, "ask");
    const auto* set = store.find ("ask");
    // Atomic because the job calls render as well, not just the two asks made here.
    std::atomic<int> renders{0};
    const auto render = [set, &renders] (Store& s)
    {
        ++renders;
        return s.master (*set, "cap", 0);
    };

    Painter first (0), second (50);
    // Waits for the windows' first paints, which would otherwise be taken for repaints caused by
    // the job.
    ASSERT_TRUE (pumpUntil ([&] { return first.paints > 0 && second.paints > 0; }));
    const auto paintedBefore = std::make_pair (first.paints, second.paints);

    bool missed = false;
    // Both asks miss the same master, so the second joins the queued job: one key and one pending
    // job, but two waiters.
    EXPECT_FALSE (store.ask (first, {}, render, &missed).isValid());
    EXPECT_TRUE (missed);
    EXPECT_FALSE (store.ask (second, {2, 2, 5, 5}, render, &missed).isValid());
    EXPECT_TRUE (missed);
    {
        const juce::ScopedLock sl (store.lock);
        EXPECT_EQ (store.queuedKeys, (std::set<juce::String>{"ask|cap_x2"}));
        EXPECT_EQ (store.pending, 1);
        EXPECT_TRUE (store.masterCache.size() == 0) << "painting decodes nothing";
    }
    EXPECT_EQ (store.waiters.size(), 2u);

    ASSERT_TRUE (
        pumpUntil ([&] { return first.paints > paintedBefore.first && second.paints > paintedBefore.second; }));
    EXPECT_TRUE (store.waiters.empty());
    // Two asks, then the job's miss and its rerun once the master was decoded.
    EXPECT_EQ (renders.load(), 4);

    // With the master cached the same ask succeeds at once and queues nothing new.
    EXPECT_TRUE (store.ask (first, {}, render, &missed).isValid());
    EXPECT_FALSE (missed);
    const juce::ScopedLock sl (store.lock);
    EXPECT_TRUE (store.queuedKeys.empty());
    EXPECT_EQ (store.pending, 0);
}

TEST (StoreAsk, AKnobOnScreenShowsItsMeanDiscUntilItsFrameArrivesAndThenTheFrame)
{
    using tamsic::family::art::KnobSprite;
    wispel::test::ignoreXErrors();
    auto& store = freshStore();
    const tamsic::family::art::Glow glow{juce::Colour (0xff7ed4e6), 0.5f, 0.2f, 0.6f};
    Painter knob (100);
    knob.setSize (100, 100);
    KnobSprite sprite;

    const auto drawOnce = [&]
    {
        juce::Image target (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
        juce::Graphics g (target);
        sprite.draw (g, knob, {}, "family", 48, 12, glow, {50.0f, 50.0f}, 1.0f, 1.0f, false);
        return target;
    };

    // Nothing decoded yet: the disc of the knob's mean colour, (24, 26, 30), at its centre.
    const auto first = drawOnce();
    EXPECT_FALSE (sprite.image.isValid());
    EXPECT_EQ (first.getPixelAt (50, 50), juce::Colour (24, 26, 30));
    // The disc does not reach the corner, so the target stays transparent there.
    EXPECT_EQ (first.getPixelAt (2, 2).getAlpha(), 0);

    // The frame's job finishes and repaints the knob; its next paint has the frame.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const juce::ScopedLock sl (store.lock);
            return store.queuedKeys.empty() && store.waiters.empty();
        }));
    // The job repaints the window, but Painter merely counts paints, so the sprite has to be drawn
    // again to pick up its frame.
    drawOnce();
    ASSERT_TRUE (sprite.image.isValid());
    // The 48 px knob has a 72-unit frame, and here one unit is one pixel.
    EXPECT_EQ (sprite.image.getWidth(), 72);
    delete Store::getIfExists();
}

TEST (StoreAsk, AnEditorOnScreenFillsWithTheDeckMeanUntilItsDeckArrivesAndPreparesNoKnobItShows)
{
    wispel::test::ignoreXErrors();
    auto& store = freshStore();
    registerProductSet (store);
    Painter editor (200);
    editor.setSize (110, 68);
    tamsic::family::art::Rebake rebake (editor);
    const auto drawOnce = [&]
    {
        juce::Image target (juce::Image::ARGB, 110, 68, true, juce::SoftwareImageType());
        juce::Graphics g (target);
        rebake.drawDeck (g, "wispel", {0, 0, 110, 68});
        return target;
    };

    EXPECT_EQ (drawOnce().getPixelAt (50, 30), juce::Colour (0xff0d0f12));
    // The size asked for is remembered as pending until the deck of that size has been drawn.
    EXPECT_EQ (rebake.pending, juce::Point<int> (110, 68));
    {
        const juce::ScopedLock sl (store.lock);
        EXPECT_EQ (store.queuedKeys, (std::set<juce::String>{"wispel|deck|110x68"}));
    }

    // A knob already showing leaves its art to painting.
    tamsic::family::art::KnobSprite::prepare (editor, "family", 48, 3, {}, 1.0f, false);
    {
        const juce::ScopedLock sl (store.lock);
        // Still the deck's job alone: preparing for a component on screen adds nothing to the
        // queue.
        EXPECT_EQ (store.queuedKeys.size(), 1u);
    }

    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const juce::ScopedLock sl (store.lock);
            return store.queuedKeys.empty() && store.waiters.empty();
        }));
    // Drawing with the deck in the cache is what moves the size from pending to shown and resets
    // pending to zero.
    drawOnce();
    EXPECT_EQ (rebake.shown, juce::Point<int> (110, 68));
    EXPECT_EQ (rebake.pending, juce::Point<int>());
    delete Store::getIfExists();
}
