/*
 * Paints the wet pill and the glass chip on small transparent images and checks shadows, corners,
 * pressed and hover looks, and empty input. The helpers pill and chip bind the arguments into a
 * Painter, and paint runs it on a fresh image, so two results differ only by the arguments under
 * test. Many checks compare two states with each other instead of fixed colours, which leaves room
 * to adjust the shades.
 */
#include "toolkit/glass/GlassPainters.h"
#include "toolkit/glass/GlassPalette.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Painter = std::function<void (juce::Graphics&)>;

juce::Image paint (const Painter& painter, int w = 100, int h = 40)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    painter (g);
    return image;
}

// Walks the size of the first image, so both must be equally large; the callers here all use
// paint's default 100 x 40.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Covers x 10 to 90 and y 10 to 30. The 10 pixel margin leaves room for shadow and halo, and the
// height of 20 makes 10 the full pill radius.
const juce::Rectangle<float> area{10.0f, 10.0f, 80.0f, 20.0f};
const juce::Colour base{0xffff4a2b}, light{0xffff7861};

Painter pill (float radius, bool down)
{
    return [=] (juce::Graphics& g) { brenn5::glass::drawWetPill (g, area, base, light, radius, down); };
}

Painter chip (float radius, bool highlighted, bool down)
{
    return [=] (juce::Graphics& g) { brenn5::glass::drawGlassChip (g, area, radius, highlighted, down); };
}
} // namespace

TEST (GlassPainters, OnlyAControlAtRestCastsAShadowBelowItself)
{
    // Just below the bottom edge only the drop shadow (and the pill's all-round halo) reaches.
    const auto belowPill = [] (bool down) { return paint (pill (10.0f, down)).getPixelAt (50, 31).getAlpha(); };
    EXPECT_GT (belowPill (false), belowPill (true));
    // Above the top edge only the halo reaches, the same in both states.
    EXPECT_EQ (paint (pill (10.0f, false)).getPixelAt (50, 8), paint (pill (10.0f, true)).getPixelAt (50, 8));

    // The chip has no halo, so when pressed its alpha here must be exactly zero, whereas a pressed
    // pill may still leave some.
    const auto belowChip = [] (bool down) { return paint (chip (10.0f, false, down)).getPixelAt (50, 31).getAlpha(); };
    EXPECT_GT (belowChip (false), 0);
    EXPECT_EQ (belowChip (true), 0);
}

TEST (GlassPainters, CornersFollowTheRadiusUpToAFullPill)
{
    // Pixel (10, 10) is the first one inside the top left corner. At radius 10 the arc's centre is
    // (20, 20), about 13.4 from the pixel's centre at (10.5, 10.5), so the pixel falls outside the
    // shape.
    const auto cornerAlpha = [] (const Painter& p) { return paint (p).getPixelAt (10, 10).getAlpha(); };

    EXPECT_GT (cornerAlpha (chip (0.0f, false, false)), 0xf0);
    EXPECT_LT (cornerAlpha (chip (10.0f, false, false)), 0x40);

    // Half the height is already a full pill: a larger radius changes nothing.
    EXPECT_TRUE (sameImage (paint (pill (10.0f, false)), paint (pill (100.0f, false))));
    EXPECT_TRUE (sameImage (paint (chip (10.0f, true, false)), paint (chip (100.0f, true, false))));
}

TEST (GlassPainters, PressedChipIsDarkerAtTheTopAndIgnoresHover)
{
    const auto topAndBottom = [] (const Painter& p)
    {
        const auto image = paint (p);
        // Rows 14 and 27 lie a few pixels inside the top and bottom edges, clear of the rim.
        return std::make_pair (image.getPixelAt (50, 14).getBrightness(), image.getPixelAt (50, 27).getBrightness());
    };

    const auto [downTop, downBottom] = topAndBottom (chip (10.0f, false, true));
    EXPECT_LT (downTop, downBottom);
    const auto [restTop, restBottom] = topAndBottom (chip (10.0f, false, false));
    EXPECT_GT (restTop, restBottom);

    // Pressed wins over hover: with down set, the highlighted flag must not change a single pixel.
    EXPECT_TRUE (sameImage (paint (chip (10.0f, true, true)), paint (chip (10.0f, false, true))));
}

TEST (GlassPainters, HoverBrightensTheTopOfAChipAtRest)
{
    const auto top = [] (bool highlighted) { return paint (chip (10.0f, highlighted, false)).getPixelAt (50, 12); };
    EXPECT_GT (top (true).getBrightness(), top (false).getBrightness());
}

TEST (GlassPainters, PressedPillHasAFlatterGlossAndADarkTop)
{
    const auto top = [] (bool down) { return paint (pill (10.0f, down)).getPixelAt (50, 13); };
    EXPECT_GT (top (false).getBrightness(), top (true).getBrightness() + 0.1f);
    // The pill reads as the accent: red well above green and blue.
    const auto middle = paint (pill (10.0f, false)).getPixelAt (50, 22);
    EXPECT_GT (middle.getRed(), middle.getGreen() + 80);
    EXPECT_GT (middle.getRed(), middle.getBlue() + 80);
}

TEST (GlassPainters, EmptyRectanglesDrawNothing)
{
    // Both sides zero, only the width zero, and only the height zero.
    const juce::Rectangle<float> empties[]{
        {20.0f, 20.0f, 0.0f, 0.0f}, {20.0f, 20.0f, 0.0f, 6.0f}, {20.0f, 20.0f, 30.0f, 0.0f}};
    for (const auto& r : empties)
    {
        for (const bool down : {false, true})
        {
            // Both painters share one image, so every pixel has to stay transparent, including
            // those where a shadow or halo would fall.
            const auto image = paint (
                [&] (juce::Graphics& g)
                {
                    brenn5::glass::drawGlassChip (g, r, 4.0f, true, down);
                    brenn5::glass::drawWetPill (g, r, base, light, 4.0f, down);
                });
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << r.toString() << " at " << x << "," << y;
        }
    }
}
