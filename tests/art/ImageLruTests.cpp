/*
 * Tests the image cache that keeps recently used images within a byte budget. Images are added
 * under string keys, then the tests check which keys remain, in which order, and the byte total.
 * Since a tile costs 64 bytes, budgets can be read as numbers of tiles.
 */
#include "art/ImageLru.h"

#include <gtest/gtest.h>

using tamsic::family::art::ImageLru;

namespace
{
// 4 x 4 ARGB: 64 bytes each.
juce::Image tile()
{
    return juce::Image (juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
}

// Lists the keys from most to least recently used, so the last one is the next to be evicted.
std::vector<juce::String> keysOf (const ImageLru& lru)
{
    std::vector<juce::String> keys;
    for (const auto& item : lru.getItems())
        keys.push_back (item.key);
    return keys;
}
} // namespace

TEST (ImageLru, CostIsThreeBytesPerPixelForRgbAndFourOtherwise)
{
    struct Case
    {
        juce::Image image;
        juce::int64 cost;
    };
    // A single-channel image is charged four bytes per pixel as well: 10 * 3 * 4 = 120. An empty
    // image costs nothing.
    const Case cases[] = {
        {{}, 0},
        {juce::Image (juce::Image::RGB, 10, 3, true, juce::SoftwareImageType()), 90},
        {juce::Image (juce::Image::ARGB, 10, 3, true, juce::SoftwareImageType()), 120},
        {juce::Image (juce::Image::SingleChannel, 10, 3, true, juce::SoftwareImageType()), 120},
    };

    for (const auto& c : cases)
        EXPECT_EQ (ImageLru::costOf (c.image), c.cost) << c.image.getFormat();
}

TEST (ImageLru, AnImageOverBudgetStaysAloneUntilTheNextAdd)
{
    // The budget is smaller than one tile, yet the newest image is kept. The next add evicts it,
    // so the total stays at 64.
    ImageLru lru (48);
    lru.add ("big", tile());
    EXPECT_TRUE (lru.contains ("big"));
    EXPECT_EQ (lru.getBytes(), 64);

    lru.add ("next", tile());
    EXPECT_EQ (keysOf (lru), std::vector<juce::String>{"next"});
    EXPECT_EQ (lru.getBytes(), 64);
}

TEST (ImageLru, AddingAPresentKeyKeepsTheFirstImageAndItsPlace)
{
    ImageLru lru (1000);
    const auto first = tile();
    lru.add ("a", first);
    lru.add ("b", tile());
    lru.add ("a", tile());

    // The second add of "a" neither moves it to the front nor counts its bytes again: two tiles
    // make 128.
    EXPECT_EQ (keysOf (lru), (std::vector<juce::String>{"b", "a"}));
    EXPECT_EQ (lru.getBytes(), 128);
    EXPECT_EQ (lru.find ("a").getPixelData(), first.getPixelData());
}

TEST (ImageLru, FindMarksAnItemRecentSoEvictionTakesTheOthersFirst)
{
    ImageLru lru (3 * 64);
    lru.add ("a", tile());
    lru.add ("b", tile());
    lru.add ("c", tile());
    // Finding "b" makes the order b, c, a, so adding "d" evicts "a" although "b" was once next to
    // it in age. The failed find changes nothing.
    EXPECT_TRUE (lru.find ("b").isValid());
    EXPECT_FALSE (lru.find ("missing").isValid());

    lru.add ("d", tile());
    EXPECT_EQ (keysOf (lru), (std::vector<juce::String>{"d", "b", "c"}));
    lru.add ("e", tile());
    EXPECT_EQ (keysOf (lru), (std::vector<juce::String>{"e", "d", "b"}));
}

TEST (ImageLru, RemoveAndClearKeepTheByteCountExact)
{
    ImageLru lru (1000);
    lru.add ("a", tile());
    lru.add ("rgb", juce::Image (juce::Image::RGB, 2, 2, true, juce::SoftwareImageType()));
    lru.remove ("a");
    lru.remove ("absent");
    // Only the RGB image is left, 2 * 2 * 3 = 12 bytes. Removing an absent key must not subtract
    // anything.
    EXPECT_EQ (lru.getBytes(), 12);
    EXPECT_FALSE (lru.contains ("a"));

    lru.clear();
    EXPECT_EQ (lru.getBytes(), 0);
    EXPECT_EQ (lru.size(), 0u);
    lru.add ("a", tile());
    EXPECT_TRUE (lru.contains ("a"));
}
