/*
 * Draws sliders and caps into software images through GlassLookAndFeel and then checks single
 * pixels or the sizes held in its sprite cache. The drawing methods are called directly, so no
 * window is opened. The cache belongs to the look-and-feel object and fills as caps are drawn or
 * requested, which is why tests that compare its whole content start with a new object. Expected
 * pixel positions are worked out from the same geometry the drawing has to follow, so a change to
 * insets or radii moves them too.
 */
#include "tests/support/SavePng.h"
#include "toolkit/glass/GlassLookAndFeel.h"
#include "toolkit/glass/GlassPalette.h"
#include "toolkit/glass/TactileCap.h"

#include <gtest/gtest.h>

namespace
{
using brenn5::glass::GlassLookAndFeel;

// The image is cleared to transparent, so the alpha of a pixel comes from the drawing alone. The
// software type keeps the pixels in ordinary memory and the renderer the same on each platform.
juce::Image blank (int w, int h)
{
    return {juce::Image::ARGB, w, h, true, juce::SoftwareImageType()};
}

// A size of 0 marks an empty entry. The sizes come back in index order, not in order of use.
std::vector<int> cachedSizes (const GlassLookAndFeel& lnf)
{
    std::vector<int> sizes;
    for (const auto& sprite : lnf.getSprites())
        if (sprite.size != 0)
            sizes.push_back (sprite.size);
    return sizes;
}

// Radians clockwise from straight up, as JUCE counts rotary angles. The range is symmetrical, so
// its middle, 0, points to the top.
constexpr float startAngle = -2.4f, endAngle = 2.4f;

// The bounds are 12 px larger than the side because the knob's square is expected 6 px in from
// each edge: a side of 100 needs a 112 px image with its centre at 56. The position is a
// proportion from 0 to 1, not a slider value.
juce::Image paintRotary (GlassLookAndFeel& lnf, juce::Slider& slider, int side, float position)
{
    slider.setBounds (0, 0, side + 12, side + 12);
    auto image = blank (side + 12, side + 12);
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, side + 12, side + 12, position, startAngle, endAngle, slider);
    return image;
}

// Tells a strong red from the greys and blues of the palette. For 0xffff4a2b, red 255 exceeds
// green 74 and blue 43 by more than 60. The alpha limit leaves out faint edges and glows.
bool isAccent (juce::Colour c)
{
    return c.getAlpha() > 0x40 && c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60;
}
} // namespace

// The rows fit a cap of thickness - 4, held between 12 and 20: 15 gives 11 and so 12, 22 gives 18,
// and 30 gives 26 and so 20. Thickness is the height of a horizontal slider and the width of a
// vertical one.
TEST (GlassSliders, LinearCapSizeFollowsTheSliderThickness)
{
    struct Row
    {
        juce::Slider::SliderStyle style;
        int thickness, cap;
    };
    const Row rows[] = {
        {juce::Slider::LinearHorizontal, 10, 12}, {juce::Slider::LinearHorizontal, 15, 12},
        {juce::Slider::LinearHorizontal, 16, 12}, {juce::Slider::LinearHorizontal, 20, 16},
        {juce::Slider::LinearHorizontal, 30, 20}, {juce::Slider::LinearVertical, 10, 12},
        {juce::Slider::LinearVertical, 22, 18},   {juce::Slider::LinearVertical, 40, 20},
    };

    for (const auto& row : rows)
    {
        // A new object for each row, or the sizes of earlier rows would still be in the cache.
        GlassLookAndFeel lnf;
        juce::Slider slider (row.style, juce::Slider::NoTextBox);
        const auto horizontal = row.style == juce::Slider::LinearHorizontal;
        const auto w = horizontal ? 120 : row.thickness, h = horizontal ? row.thickness : 120;
        auto image = blank (w, h);
        juce::Graphics g (image);
        lnf.drawLinearSlider (g, 0, 0, w, h, 30.0f, 0.0f, 0.0f, row.style, slider);
        EXPECT_EQ (cachedSizes (lnf), std::vector<int>{row.cap}) << row.thickness;
    }
}

// The cap's diameter is twice 0.66 of the arc radius, rounded, and the radius is side / 2 - 4.5. A
// side of 71 gives 31, then 40.92 and so 41. The rows at 70 and 71 pin the side from which ticks
// appear.
TEST (GlassSliders, RotaryCapSizeAndScaleTicksFollowTheSquareSide)
{
    struct Row
    {
        int side, cap;
        bool ticks;
    };
    const Row rows[] = {{60, 34, false}, {70, 40, false}, {71, 41, true}, {120, 73, true}};

    for (const auto& row : rows)
    {
        GlassLookAndFeel lnf;
        juce::Slider slider;
        // Position 0 keeps the pointer and the value arc away from the top, where the tick is
        // looked for.
        const auto image = paintRotary (lnf, slider, row.side, 0.0f);
        EXPECT_EQ (cachedSizes (lnf), std::vector<int>{row.cap}) << row.side;

        // The middle tick points straight up from the centre, between the cap and the arcs.
        const auto c = (float)(row.side + 12) / 2.0f;
        // For a side of 120 the centre is 66 and the cap radius 36.63, so the pixel read is (66,
        // 25), four pixels outside the cap's edge.
        const auto capR = 0.66f * ((float)row.side / 2.0f - 4.5f);
        const auto tick = image.getPixelAt ((int)c, (int)(c - capR - 4.0f));
        EXPECT_EQ (tick.getBrightness() > 0.15f, row.ticks) << row.side;
    }

    // A knob too small for any arc still gets the smallest cap.
    GlassLookAndFeel lnf;
    juce::Slider slider;
    // A side of 2 makes the arc radius 1 - 4.5 = -3.5, so the cap size has to come from a lower
    // limit and not from the radius.
    paintRotary (lnf, slider, 2, 0.5f);
    EXPECT_EQ (cachedSizes (lnf), std::vector<int>{10});
}

TEST (GlassSliders, RotaryValueArcIsDrawnOnlyPastTheStart)
{
    GlassLookAndFeel lnf;
    juce::Slider slider;
    constexpr int side = 100;
    const auto c = (side + 12) / 2.0f;
    const auto radius = side / 2.0f - 4.5f;
    // A point on the arc a quarter of the way round, far from the start angle's value dot.
    const auto angle = startAngle + 0.25f * (endAngle - startAngle);
    // Sine gives x and minus cosine gives y because the angle starts at the top and y grows
    // downwards. Here the angle is -1.2, the centre 56 and the radius 45.5, which leads to pixel
    // (13, 39).
    const auto px = (int)(c + radius * std::sin (angle)), py = (int)(c - radius * std::cos (angle));

    // Position 0.5 sweeps past the quarter point, while 0 and 0.004 end long before it. The same
    // pixel therefore shows the bare track twice and then the value arc.
    EXPECT_FALSE (isAccent (paintRotary (lnf, slider, side, 0.0f).getPixelAt (px, py)));
    EXPECT_FALSE (isAccent (paintRotary (lnf, slider, side, 0.004f).getPixelAt (px, py)));
    EXPECT_TRUE (isAccent (paintRotary (lnf, slider, side, 0.5f).getPixelAt (px, py)));
}

TEST (GlassSliders, LinearValuePartGrowsFromTheLeftWithTheAccent)
{
    GlassLookAndFeel lnf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    auto image = blank (200, 20);
    juce::Graphics g (image);
    // The position, 150, is in pixels, unlike the rotary's proportion. A 16 px cap there covers
    // about x 142 to 158, so the pixels at 40 and 180 show the track on either side and not the
    // cap.
    lnf.drawLinearSlider (g, 0, 0, 200, 20, 150.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);

    EXPECT_TRUE (isAccent (image.getPixelAt (40, 10)));
    EXPECT_FALSE (isAccent (image.getPixelAt (180, 10)));
}

TEST (GlassSliders, OtherSliderStylesAreDrawnAsJuceDrawsThem)
{
    GlassLookAndFeel glass;
    juce::LookAndFeel_V4 plain;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 120, 24);

    const auto draw = [&] (juce::LookAndFeel_V4& lnf)
    {
        // JUCE looks up a slider's colours through the slider's own look and feel, so it has to
        // match the object that draws. It is cleared again after drawing so that the slider keeps
        // no pointer to it.
        slider.setLookAndFeel (&lnf);
        auto image = blank (120, 24);
        juce::Graphics g (image);
        lnf.drawLinearSlider (g, 0, 0, 120, 24, 60.0f, 0.0f, 0.0f, juce::Slider::LinearBar, slider);
        slider.setLookAndFeel (nullptr);
        return image;
    };

    const auto a = draw (glass), b = draw (plain);
    // ASSERT stops at the first differing pixel, where EXPECT could report up to 2880 of them.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;
    // An empty cache shows that the bar style was drawn without asking for a cap.
    EXPECT_TRUE (cachedSizes (glass).empty());
}

TEST (GlassSliders, DisabledSliderIsDrawnAtThirtyEightPercent)
{
    GlassLookAndFeel lnf;
    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    const auto enabled = paintRotary (lnf, slider, 80, 0.6f);
    // Disabling the parent leaves the slider's own flag set, yet isEnabled() returns false for it.
    // The drawing has to honour that inherited state as well.
    parent.setEnabled (false);
    const auto disabled = paintRotary (lnf, slider, 80, 0.6f);

    for (int y = 0; y < enabled.getHeight(); y += 3)
        for (int x = 0; x < enabled.getWidth(); x += 3)
        {
            // Every third pixel is enough, and faint ones are skipped because rounding would weigh
            // too much there. An opaque 255 becomes 96.9, so 95 to 98 are accepted.
            if (const auto a = enabled.getPixelAt (x, y).getAlpha(); a > 0x80)
            {
                ASSERT_NEAR (disabled.getPixelAt (x, y).getAlpha(), 0.38f * (float)a, 2.0f) << x << "," << y;
            }
        }
}

// Size 16 at scale 1.25 shows both roundings: the pad is ceil (4.8) = 5 a side, the total 26, and
// 32.5 rounds up to 33. Sizes 5 and 0 are raised to 8, and a tiny scale still yields one pixel, so
// the image is not empty. The renderer must agree with tactileCapSide, which callers can use to
// know the side beforehand.
TEST (TactileCap, SpriteSideIsTheScaledCapWithItsShadowPad)
{
    struct Row
    {
        int size;
        float scale;
        int side;
    };
    // side = ceil (scale * (s + 2 ceil (0.3 s))), s = max (size, 8)
    const Row rows[] = {{12, 1.0f, 20}, {12, 2.0f, 40},  {5, 1.0f, 14},  {0, 1.0f, 14},
                        {20, 1.5f, 48}, {16, 1.25f, 33}, {41, 1.0f, 67}, {8, 0.01f, 1}};

    for (const auto& row : rows)
    {
        EXPECT_EQ (brenn5::glass::tactileCapSide (row.size, row.scale), row.side) << row.size << " @ " << row.scale;
        const auto image = brenn5::glass::renderTactileCap (row.size, juce::Colour (0xffff4a2b), row.scale);
        EXPECT_EQ (image.getWidth(), row.side);
        EXPECT_EQ (image.getHeight(), row.side);
    }
}

TEST (TactileCap, CapIsOpaqueInTheMiddleAndClearInTheCorners)
{
    // The side is 2 * (20 + 12) = 64, so the corner lies in the shadow pad and the middle at (32,
    // 32).
    const auto image = brenn5::glass::renderTactileCap (20, juce::Colour (0xffff4a2b), 2.0f);
    const auto n = image.getWidth();
    EXPECT_EQ (image.getPixelAt (n / 2, n / 2).getAlpha(), 0xff);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (CapSpriteCache, ReusesASpriteUntilItsSizeScaleOrQuantisedAccentChanges)
{
    GlassLookAndFeel lnf;
    const auto first = lnf.capSpriteFor (20, 1.0f);
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // they look alike. Holding on to the first sprite also keeps its memory from being reused for
    // a new one, which would make the comparison meaningless.
    EXPECT_TRUE (lnf.capSpriteFor (20, 1.0f) == first);
    // The sum rounds to the next float above 1, so an exact comparison of scales would paint the
    // sprite again.
    EXPECT_TRUE (lnf.capSpriteFor (20, 1.0f + 1.0e-7f) == first);

    // Within a quantisation step of hue, saturation and brightness the sprite stays.
    lnf.setAccent (juce::Colour (0xffff4c2b));
    EXPECT_TRUE (lnf.capSpriteFor (20, 1.0f) == first);

    lnf.setAccent (juce::Colour (0xff7ed4e6));
    const auto recoloured = lnf.capSpriteFor (20, 1.0f);
    EXPECT_FALSE (recoloured == first);
    // The new colour took over the entry of size 20 and did not add a second one.
    EXPECT_EQ (cachedSizes (lnf), std::vector<int>{20});
}

TEST (CapSpriteCache, OneEntryPerSizeIsRepaintedOnEveryScaleChange)
{
    GlassLookAndFeel lnf;
    auto previous = lnf.capSpriteFor (16, 1.0f);
    // Going back to a scale used earlier still paints again, because the entry holds one scale at
    // a time. The side goes between 26 and 52 px.
    for (const auto scale : {2.0f, 1.0f, 2.0f})
    {
        const auto next = lnf.capSpriteFor (16, scale);
        EXPECT_FALSE (next == previous);
        EXPECT_EQ (next.getWidth(), brenn5::glass::tactileCapSide (16, scale));
        previous = next;
    }
    EXPECT_EQ (cachedSizes (lnf), std::vector<int>{16});
}

TEST (CapSpriteCache, ATwentyFifthSizeReplacesTheLeastRecentlyUsed)
{
    GlassLookAndFeel lnf;
    for (int size = 10; size < 10 + GlassLookAndFeel::spriteCount; ++size)
        lnf.capSpriteFor (size, 1.0f);

    // Empty entries were filled in index order.
    for (int i = 0; i < GlassLookAndFeel::spriteCount; ++i)
        EXPECT_EQ (lnf.getSprites()[(size_t)i].size, 10 + i);

    // Asking for a cached size counts as a use. Without this call, entry 0 with size 10 would be
    // the one replaced.
    const auto kept = lnf.capSpriteFor (10, 1.0f); // 11 is now the oldest
    lnf.capSpriteFor (99, 1.0f);

    EXPECT_EQ (lnf.getSprites()[1].size, 99);
    EXPECT_EQ (lnf.getSprites()[0].size, 10);
    // Getting the same pixels back shows that size 10 was found in the cache and not painted
    // again.
    EXPECT_TRUE (lnf.capSpriteFor (10, 1.0f) == kept);
}

TEST (CapSpriteCache, SpriteKeyQuantisesHueSaturationAndBrightness)
{
    // The half-transparent input must give an opaque key, so that alpha does not tell sprites
    // apart.
    const auto key = GlassLookAndFeel::spriteKeyFor (juce::Colour (0x80ff4a2b));
    EXPECT_EQ (key.getAlpha(), 0xff);
    // Hue falls on 24 steps, saturation and brightness on 16. The tolerance is a twentieth of a
    // step and allows for the key's channels being rounded to 8 bits.
    EXPECT_NEAR (key.getHue() * 24.0f, std::round (key.getHue() * 24.0f), 0.05f);
    EXPECT_NEAR (key.getSaturation() * 16.0f, std::round (key.getSaturation() * 16.0f), 0.05f);
    EXPECT_NEAR (key.getBrightness() * 16.0f, std::round (key.getBrightness() * 16.0f), 0.05f);
    EXPECT_EQ (GlassLookAndFeel::spriteKeyFor (juce::Colours::black).getBrightness(), 0.0f);
}

TEST (GlassSliders, CapsAreDrawnOpaqueWhateverColourWasSetBefore)
{
    GlassLookAndFeel lnf;
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Slider rotary;
    // One picture for all four drawings: three 120 x 20 sliders side by side, with the 92 x 92
    // knob below them.
    auto sheet = blank (3 * 120, 20 + 92);
    juce::Graphics sheetGraphics (sheet);

    // A 120 x 20 track runs from x 4 to 116; the cap (16 px) is centred on the value at y 10.
    struct Case
    {
        const char* what;
        float position;
    };
    const Case cases[] = {{"at the minimum", 4.0f}, {"one pixel in", 5.0f}, {"in the middle", 60.0f}};
    for (int i = 0; i < 3; ++i)
    {
        auto image = blank (120, 20);
        juce::Graphics g (image);
        // JUCE draws images with the opacity of the current colour. If the drawing did not set its
        // own, the cap would come out at about 6 percent here.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x10));
        lnf.drawLinearSlider (g, 0, 0, 120, 20, cases[i].position, 0.0f, 0.0f, juce::Slider::LinearHorizontal, linear);
        // Above the track and beside the grip line, on the cap's body.
        EXPECT_GT (image.getPixelAt ((int)cases[i].position + 3, 5).getAlpha(), 0xc0) << cases[i].what;
        sheetGraphics.drawImageAt (image, 120 * i, 0);
    }

    // The rotary cap ignores the colour its caller left set, too.
    rotary.setBounds (0, 0, 92, 92);
    auto image = blank (92, 92);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x20));
    lnf.drawRotarySlider (g, 0, 0, 92, 92, 0.0f, startAngle, endAngle, rotary);
    // Up and right of the centre, away from the pointer at the start angle.
    const auto capR = 0.66f * (80.0f / 2.0f - 4.5f);
    // The cap radius is 23.43, so the offset is 9 px each way and the pixel is (55, 37), well
    // inside the cap.
    EXPECT_GT (image.getPixelAt (46 + (int)(0.4f * capR), 46 - (int)(0.4f * capR)).getAlpha(), 0xc0);
    sheetGraphics.drawImageAt (image, 0, 20);

    // The picture is for looking at; the checks are done by now.
    testing_support::savePng (sheet, "glass_slider_caps.png");
}
