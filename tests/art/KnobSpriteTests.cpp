/*
 * Checks how the store turns a knob's body, cap and light masters into one frame, and how that
 * frame is cached, prepared ahead of painting and drawn. Most tests ask the store for a sprite and
 * then look at its key strings or compare pixel addresses, because two results with the same
 * address are one cached image rather than two equal renders. The fixture gives each of its tests
 * a fresh store and settles and deletes it afterwards. The store's lock guards the queue, the
 * parked jobs and the master cache wherever these tests read them while jobs may be about.
 */
#include "ArtTestSupport.h"
#include "FakeArtSet.h"

#include "art/KnobSprite.h"
#include "art/PixelOps.h"
#include "art/Store.h"

#include <gtest/gtest.h>

using namespace tamsic::family::art;

namespace
{
// Three fractions that are exact in thousandths, so each key below that uses this glow ends in
// ff7ed4e6:500:200:600.
const Glow teal{juce::Colour (0xff7ed4e6), 0.5f, 0.2f, 0.6f};

// Takes the store's lock for the length of the lookup, so the caller need not hold it.
bool cachedMaster (Store& store, const juce::String& key)
{
    const juce::ScopedLock sl (store.lock);
    return store.masterCache.contains (key);
}

class KnobSprites : public ::testing::Test
{
protected:
    void TearDown() override { settleAndDelete (store); }

    Store& store = freshStore();
};
} // namespace

TEST (GlowKey, WritesHexColourAndThousandthsRoundedToNearest)
{
    // The values are not clamped: -0.25 becomes -250 and 1.5 becomes 1500. The colour is plain hex
    // without leading zeros, so 0x0000000a is just "a". 0.5004 is 500.4 thousandths and rounds
    // down to 500, while 0.0006 is 0.6 and rounds up to 1.
    struct Case
    {
        Glow glow;
        const char* key;
    };
    const Case cases[] = {
        {teal, "|ff7ed4e6:500:200:600"},
        {{juce::Colour (0x00ffffff), 1.0f, 0.0f, 1.0f}, "|ffffff:1000:0:1000"},
        {{juce::Colour (0x0000000a), -0.25f, 1.5f, 0.0f}, "|a:-250:1500:0"},
        {{juce::Colour (0xff7ed4e6), 0.5004f, 0.2f, 0.6f}, "|ff7ed4e6:500:200:600"},
        {{juce::Colour (0xff7ed4e6), 0.0006f, 0.0f, 0.0f}, "|ff7ed4e6:1:0:0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Store::glowKey (c.glow), c.key);
}

TEST_F (KnobSprites, FrameIndicesBeyondEitherEndRenderTheEndFrames)
{
    // Frame 60 is the last one of this knob, so 1000 must come back as 60 and -5 as 0. The index
    // is clamped before the key is built: the addresses match and the cached key says 60.
    const auto last = store.knobSprite ("family", 48, 60, teal, 144, false);
    const auto first = store.knobSprite ("family", 48, 0, teal, 144, false);
    ASSERT_TRUE (last.isValid());
    EXPECT_EQ (store.knobSprite ("family", 48, 1000, teal, 144, false).getPixelData(), last.getPixelData());
    EXPECT_EQ (store.knobSprite ("family", 48, -5, teal, 144, false).getPixelData(), first.getPixelData());
    EXPECT_NE (first.getPixelData(), last.getPixelData());
    EXPECT_TRUE (store.spriteCache.contains ("family|knob|48|144|60|ff7ed4e6:500:200:600"));
    // The body is cached apart from the frames, under a key without frame or glow, since neither
    // changes it.
    EXPECT_TRUE (store.spriteCache.contains ("family|body|48|144"));
}

TEST_F (KnobSprites, TheLargeMasterIsUsedOnlyAboveTwoPointZeroZeroOneDevicePixelsPerUnit)
{
    // The 48 px knob has a 72-unit frame: 144 pixels is a ratio of 2.0, 145 of 2.014.
    struct Case
    {
        int sizePx;
        const char* bodyMaster;
    };
    for (const auto& c : {Case{144, "family|knob48_body_x2"}, Case{145, "family|knob48_body_x36"}})
    {
        // Empties the master cache between the cases, so that the count of three below covers the
        // masters of one size alone.
        store.trim();
        const auto sprite = store.knobSprite ("wispel", 48, 10, teal, c.sizePx, false);
        ASSERT_TRUE (sprite.isValid());
        EXPECT_EQ (sprite.getWidth(), c.sizePx);
        EXPECT_TRUE (cachedMaster (store, c.bodyMaster)) << c.sizePx;
        EXPECT_EQ (store.masterCache.size(), 3u) << "body, cap and light of one scale";
    }
}

TEST_F (KnobSprites, AtTheMastersOwnSizeTheFrameIsTheComposedMasterExactly)
{
    const auto& k = store.find ("family")->knobs.at (48);
    // The masters at index 0 are the _x2 ones; asking for a sprite of grid.size pixels therefore
    // needs no scaling, and the bytes can be compared exactly.
    const auto& grid = k.masters[0];
    const int frame = 23;
    const auto* family = store.find ("family");
    const auto body = store.master (*family, k.body, 0);
    const auto cap = store.master (*family, k.cap, 0);
    const auto light = store.master (*family, k.light, 0);

    auto expected = body.createCopy();
    // The frames lie row by row in the sheet. With 10 columns, for example, frame 23 would be
    // column 3 of row 2. The same cell serves the cap and the light.
    const juce::Point<int> cell ((frame % grid.cols) * grid.cellW, (frame / grid.cols) * grid.cellH);
    // The order matters: the cap covers the body first, and the light is then added to the covered
    // pixels. Both go to grid.at[frame], the frame's own place on the body.
    overCell (cap, cell, expected, grid.at[frame], grid.cellW, grid.cellH);
    addLight (store.curve, light, cell, expected, grid.at[frame], grid.cellW, grid.cellH, teal);

    const auto sprite = store.knobSprite ("family", 48, frame, teal, grid.size, false);
    ASSERT_EQ (sprite.getBounds(), expected.getBounds());
    EXPECT_TRUE (bytesOf (sprite) == bytesOf (expected));
}

TEST_F (KnobSprites, DimArtAndGlowsThatRoundAlikeShareOrSplitKeysAsTheyShould)
{
    // Dim art has its own "knobdim" key, so a normal frame can never be handed out for a dim one.
    const auto normal = store.knobSprite ("family", 60, 5, teal, 90, false);
    const auto dim = store.knobSprite ("family", 60, 5, teal, 90, true);
    EXPECT_NE (normal.getPixelData(), dim.getPixelData());
    EXPECT_TRUE (store.spriteCache.contains ("family|knobdim|60|90|5|ff7ed4e6:500:200:600"));

    auto almost = teal;
    // 500.4 thousandths rounds to 500, which gives the same key as teal and so the very same
    // image.
    almost.strength = 0.5004f;
    EXPECT_EQ (store.knobSprite ("family", 60, 5, almost, 90, false).getPixelData(), normal.getPixelData());
}

TEST_F (KnobSprites, NothingIsMadeForATinySizeOrAKnobNoSetDefines)
{
    EXPECT_FALSE (store.knobSprite ("family", 48, 3, teal, 1, false).isValid());
    EXPECT_FALSE (store.knobSprite ("family", 50, 3, teal, 100, false).isValid());
    // Preparing must refuse the same one-pixel size as rendering does: no job is queued and no
    // master is decoded.
    store.prepareKnob ("family", 48, 3, teal, 1, false);
    const juce::ScopedLock sl (store.lock);
    EXPECT_TRUE (store.queuedKeys.empty());
    EXPECT_EQ (store.masterCache.size(), 0u);
}

TEST_F (KnobSprites, APreparedFrameRendersOnTheWorkersUnderItsUnclampedKey)
{
    {
        // Inside a painter's scope nothing decodes here, so the job has to wait for the drain.
        const Store::Deferring scope;
        store.prepareKnob ("family", 72, 500, teal, 216, true);
    }
    // The job's key keeps the index as it was asked for, 500, and marks dim art with a suffix. The
    // sprite it leaves behind has the clamped index 72 and the "knobdim" kind, as checked at the
    // end.
    const juce::String key = "prepare|family|knob|72|216|500|ff7ed4e6:500:200:600|dim";
    {
        const juce::ScopedLock sl (store.lock);
        EXPECT_EQ (store.queuedKeys.count (key), 1u);
    }
    // The lock is taken anew for each poll and released in between; holding it across the wait
    // would keep the jobs from emptying the queue.
    ASSERT_TRUE (pumpUntil (
        [this]
        {
            const juce::ScopedLock sl (store.lock);
            return store.queuedKeys.empty();
        }));
    EXPECT_TRUE (store.spriteCache.contains ("family|knobdim|72|216|72|ff7ed4e6:500:200:600"));
}

TEST_F (KnobSprites, PrepareOffScreenQueuesTheFrameAtTheDeviceSize)
{
    juce::Component knob;
    KnobSprite::prepare (knob, "family", 84, 7, teal, 0.5f, false);
    // The lock is held to the end of the test body and is released before TearDown settles the
    // store.
    const juce::ScopedLock sl (store.lock);
    // An 84 px knob has a 126-unit frame; at scale 0.5 on a display of scale 1, 63 pixels.
    EXPECT_EQ (store.queuedKeys.count ("prepare|family|knob|84|63|7|ff7ed4e6:500:200:600"), 1u);
}

TEST_F (KnobSprites, WarmingAShownKnobWaitsForIdleTimeAndAHiddenOneDecodesAtOnce)
{
    // With both flags false the masters are there as soon as the call returns, so no pumping is
    // needed before the checks.
    store.warmKnob ("family", 48, 144, false, false);
    EXPECT_TRUE (cachedMaster (store, "family|knob48_body_x2"));
    EXPECT_TRUE (cachedMaster (store, "family|knob48_light_x2"));

    store.warmKnob ("family", 48, 144, true, true);
    EXPECT_FALSE (cachedMaster (store, "family|knob48_bodydim_x2"));
    const juce::ScopedLock sl (store.lock);
    // The second call leaves its job parked under a "warm" key, which is why the dim body is still
    // absent from the cache.
    ASSERT_EQ (store.parked.size(), 1u);
    EXPECT_EQ (store.parked[0].key, "warm|family|48|144|dim");
}

TEST (KnobSpriteDraw, OffScreenDrawsTheFrameAtItsDevicePositionAndReusesIt)
{
    // No fixture here, so the test deletes the store itself on its last line.
    auto& store = freshStore();
    juce::Component knob;
    KnobSprite sprite;
    juce::Image target (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    {
        juce::Graphics g (target);
        // At two device pixels per unit the knob's 72-unit frame needs a sprite of 144 pixels.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        sprite.draw (g, knob, {}, "family", 48, 3, teal, {50.0f, 50.0f}, 1.0f, 1.0f, false);
    }
    ASSERT_TRUE (sprite.image.isValid());
    EXPECT_EQ (sprite.image.getWidth(), 144);
    EXPECT_EQ (sprite.key, "family|48|3|144|ff7ed4e6:500:200:600");

    // The frame lands at (50 - 36) * 2 = 28 device pixels: the sprite's own pixels, one to one.
    const auto expected = store.knobSprite ("family", 48, 3, teal, 144, false);
    for (const auto& [x, y] : {std::pair{72, 72}, std::pair{50, 90}, std::pair{100, 40}})
        EXPECT_EQ (target.getPixelAt (28 + x, 28 + y), expected.getPixelAt (x, y)) << x << ", " << y;

    // sprite.image keeps its own reference across the trim, so these pixels stay alive and a frame
    // rendered anew would have to sit at another address.
    const auto held = sprite.image.getPixelData();
    store.trim();
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    sprite.draw (g, knob, {}, "family", 48, 3, teal, {50.0f, 50.0f}, 1.0f, 1.0f, false);
    EXPECT_EQ (sprite.image.getPixelData(), held) << "an unchanged key does not ask the store";
    delete Store::getIfExists();
}
