#include "FakeArtSet.h"

#include "art/Blit.h"
#include "art/PixelOps.h"
#include "art/Store.h"

#include <gtest/gtest.h>

using namespace tamsic::family::art;

namespace
{
juce::Image checkerboard (int side)
{
    juce::Image image (juce::Image::ARGB, side, side, false, juce::SoftwareImageType());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixelAt (x, y, (x + y) % 2 == 0 ? juce::Colours::white : juce::Colours::black);
    return image;
}

// Pixels of a blitted checkerboard that are neither black nor white: a filter blended them.
int blendedPixels (float physicalScale)
{
    juce::Image target (juce::Image::ARGB, 220, 220, true, juce::SoftwareImageType());
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (physicalScale));
        blit (g, checkerboard (100), 2.0f, 0.0f, 0.0f);
    }

    int blended = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const auto level = target.getPixelAt (x, y).getRed();
            blended += level != 0 && level != 255;
        }
    return blended;
}

// An image type of its own, standing in for a context's native type. Its copies are tiny, so the
// cache's byte budget is measured on the sources alone.
struct TestImageType : juce::ImageType
{
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat f, int w, int h, bool clear) const override
    {
        return juce::SoftwareImageType().create (f, w, h, clear);
    }
    int getTypeID() const override { return 77; }
    juce::Image convert (const juce::Image&) const override
    {
        return juce::Image (juce::Image::ARGB, 1, 1, true, *this);
    }
};
} // namespace

TEST (Blit, MatchingSoftwareScaleDrawsPixelForPixelAndAMismatchFilters)
{
    // 100 pixels made at scale 2: 0.0001 of mismatch moves the far edge 0.01 of a pixel (< 0.02),
    // 0.01 moves it a whole pixel, which the filtered path blends.
    EXPECT_EQ (blendedPixels (2.0f), 0);
    EXPECT_EQ (blendedPixels (2.0001f), 0);
    EXPECT_GT (blendedPixels (2.01f), 0);
}

TEST (Blit, TopLeftPixelLandsAtTheDevicePosition)
{
    juce::Image target (juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType());
    juce::Image dot (juce::Image::ARGB, 3, 2, false, juce::SoftwareImageType());
    dot.clear (dot.getBounds(), juce::Colours::red);
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        blit (g, dot, 2.0f, 20.0f, 10.0f);
        blit (g, juce::Image(), 2.0f, 0.0f, 0.0f);
        blit (g, dot, 0.0f, 0.0f, 0.0f);
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            EXPECT_EQ (target.getPixelAt (x, y).getAlpha(), (x >= 20 && x < 23 && y >= 10 && y < 12) ? 255 : 0)
                << x << ", " << y;
}

TEST (Blit, SoftwareContextUsesTheImageItselfAndANativeTypeIsConvertedOnce)
{
    auto& store = freshStore();
    const auto image = checkerboard (8);

    juce::Image target (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    EXPECT_EQ (store.forContext (g, image).getPixelData(), image.getPixelData());
    EXPECT_FALSE (store.forContext (g, juce::Image()).isValid());

    const TestImageType type;
    const auto first = store.nativeFor (image, type);
    EXPECT_NE (first.getPixelData(), image.getPixelData());
    EXPECT_EQ (store.nativeFor (image, type).getPixelData(), first.getPixelData());
    EXPECT_EQ (store.nativeBytes, 8 * 8 * 4);
}

TEST (Blit, NativeCacheDropsTheOldestBeyondItsBudgetButNeverItsLastEntry)
{
    auto& store = freshStore();
    const TestImageType type;
    // 4096 x 2048 x 4 bytes is 32 MiB: three fit the 96 MiB budget, a fourth pushes the oldest out.
    std::vector<juce::Image> sources;
    for (int i = 0; i < 4; ++i)
        sources.emplace_back (juce::Image::ARGB, 4096, 2048, false, juce::SoftwareImageType());

    const auto oldest = store.nativeFor (sources[0], type);
    store.nativeFor (sources[1], type);
    store.nativeFor (sources[2], type);
    EXPECT_EQ (store.nativeCache.size(), 3u);
    // Using the oldest makes the second one the next to go.
    EXPECT_EQ (store.nativeFor (sources[0], type).getPixelData(), oldest.getPixelData());
    store.nativeFor (sources[3], type);
    EXPECT_EQ (store.nativeCache.size(), 3u);
    EXPECT_EQ (store.nativeBytes, 3 * Store::nativeBudget / 3);
    for (const auto& n : store.nativeCache)
        EXPECT_NE (n.source.get(), sources[1].getPixelData());

    store.trim();
    const juce::Image huge (juce::Image::ARGB, 5200, 5200, false, juce::SoftwareImageType());
    store.nativeFor (huge, type);
    EXPECT_EQ (store.nativeCache.size(), 1u);
    EXPECT_GT (store.nativeBytes, Store::nativeBudget);
}

TEST (Blit, DrawStretchedWritesWhatAStretchedCopyBlitsAndRefusesWhatItCannotWrite)
{
    juce::Random random (7);
    // Rows of 24 bytes, without padding: under the address sanitizer a read past a row's last pixel
    // in the last row shows.
    juce::Image src (juce::Image::RGB, 8, 5, false, juce::SoftwareImageType());
    for (int y = 0; y < src.getHeight(); ++y)
        for (int x = 0; x < src.getWidth(); ++x)
            src.setPixelAt (x, y, juce::Colour (random.nextInt()).withAlpha (1.0f));

    // At scale 2, moved and with a hole in a clip of rectangles, onto both window pixel formats.
    const juce::Rectangle<int> area (1, 1, 9, 6);
    const auto paint = [&] (juce::Image& target, const std::function<bool (juce::Graphics&)>& draw)
    {
        target.clear (target.getBounds(), juce::Colours::transparentBlack);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.setOrigin ({2, 1});
        g.excludeClipRegion ({4, 3, 2, 2});
        return draw (g);
    };
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        juce::Image direct (format, 30, 20, true, juce::SoftwareImageType());
        juce::Image expected (format, 30, 20, true, juce::SoftwareImageType());
        EXPECT_TRUE (paint (direct, [&] (juce::Graphics& g) { return drawStretched (g, src, area); }));
        paint (expected,
               [&] (juce::Graphics& g)
               {
                   juce::Image stretched (juce::Image::RGB, area.getWidth() * 2, area.getHeight() * 2, false,
                                          juce::SoftwareImageType());
                   stretchNearest (src, stretched);
                   blit (g, stretched, 2.0f, float (area.getX() * 2), float (area.getY() * 2));
                   return true;
               });
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ (direct.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
    }

    // Faded, clipped to a path, off whole device pixels or from a source with alpha: nothing drawn.
    juce::Image target (juce::Image::ARGB, 30, 20, true, juce::SoftwareImageType());
    const std::function<bool (juce::Graphics&)> refused[] = {
        [&] (juce::Graphics& g)
        {
            g.setOpacity (0.5f);
            return drawStretched (g, src, area);
        },
        [&] (juce::Graphics& g)
        {
            juce::Path round;
            round.addEllipse (0.0f, 0.0f, 10.0f, 8.0f);
            g.reduceClipRegion (round);
            return drawStretched (g, src, area);
        },
        [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (0.75f));
            return drawStretched (g, src, area);
        },
        [&] (juce::Graphics& g) { return drawStretched (g, src.convertedToFormat (juce::Image::ARGB), area); },
    };
    for (const auto& draw : refused)
    {
        EXPECT_FALSE (paint (target, draw));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ (target.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
    }
}
