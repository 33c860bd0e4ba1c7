/*
 * Paints the header into software images and judges it by reading pixels, layout members and cache
 * keys back. Two ways of painting serve two ends: paintOnBlack gives colours that brightestIn and
 * expectColour can measure, while paintOverDeck and stacked build PNG pictures to look at. The
 * tests give a header its size, its update source and its lit words, force button states directly
 * instead of moving a mouse, and then paint. The halved logo levels and the lamp's request and key
 * are checked without painting the header at all.
 */
#include "family/Logo.h"
#include "tests/family/HeaderFixture.h"
#include "tests/support/SavePng.h"

#include <gtest/gtest.h>

using tamsic::family::Header;
using tamsic::family::Theme;
using tamsic::family::art::Store;
using testing_support::offer;
using testing_support::placeInEditor;
using testing_support::productHeaderSpec;

namespace
{
// The header over the top of the deck, as the editor shows it.
juce::Image paintOverDeck (Header& header)
{
    const auto w = header.getWidth(), h = header.getHeight();
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The deck is asked for at full height for this width, 680 by 1100 in proportion, so a width
    // of 1760 gives 1088. The image is only as high as the header, so just the top of the deck
    // shows.
    const auto deck = Store::get().deck ("wispel", w, juce::roundToInt (680.0f * (float)w / 1100.0f));
    // An invalid deck image is skipped; the header is then painted on the clear ground the image
    // started with.
    if (deck.isValid())
        g.drawImageAt (deck, 0, 0);
    header.paintEntireComponent (g, false);
    return image;
}

// Strips one above the other, 10 pixels apart, on a dark ground 1760 pixels wide.
juce::Image stacked (const std::vector<juce::Image>& strips)
{
    // Each strip brings 10 pixels of its own. As drawing starts at y 5, half of that lies above
    // the first strip and half below the last.
    int height = 0;
    for (const auto& strip : strips)
        height += strip.getHeight() + 10;
    juce::Image picture (juce::Image::ARGB, 1760, height, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (0xff3a3f47));
    int y = 5;
    for (const auto& strip : strips)
    {
        // Strips narrower than 1760 keep to the left edge, which leaves the dark ground visible on
        // their right.
        g.drawImageAt (strip, 0, y);
        y += strip.getHeight() + 10;
    }
    return picture;
}

// The ground is opaque black, so a partly covered pixel can only come out darker than the ink.
// brightestIn depends on this to find the true colour of a word.
juce::Image paintOnBlack (Header& header)
{
    juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    header.paintEntireComponent (g, false);
    return image;
}

// The brightest pixel of an area: on black, the ink of a glyph's fully covered pixels.
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting from opaque black means that an area with no pixels inside the image yields black,
    // not a clear colour.
    juce::Colour best (0xff000000);
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The comparison is strict, so among equally bright pixels the first one in row order
            // is kept.
            if (c.getRed() + c.getGreen() + c.getBlue() > best.getRed() + best.getGreen() + best.getBlue())
                best = c;
        }
    return best;
}

// Allows a difference of 1 in each channel for rounding in blending. Alpha is not compared.
void expectColour (juce::Colour actual, juce::Colour expected, const juce::String& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << what;
}
} // namespace

TEST (LogoLevels, HalveTheMakerMarkDownToAFewPixels)
{
    const auto& logo = tamsic::logo();
    ASSERT_EQ (logo.getWidth(), 394);
    ASSERT_EQ (logo.getHeight(), 96);

    const auto& levels = tamsic::detail::LogoLevels::get();
    // Each side is half the one before, rounded up: 197 gives 99, 99 gives 50 and 25 gives 13. The
    // chain ends once the height is 3.
    const juce::Point<int> sizes[] = {{394, 96}, {197, 48}, {99, 24}, {50, 12}, {25, 6}, {13, 3}};
    // This must stop the test on a mismatch, because the loop below uses levels.count to index
    // sizes.
    ASSERT_EQ (levels.count, (int)std::size (sizes));
    for (int i = 0; i < levels.count; ++i)
    {
        EXPECT_EQ (levels.images[(size_t)i].getBounds().getBottomRight(), sizes[i]) << i;
        EXPECT_EQ (levels.images[(size_t)i].getFormat(), juce::Image::ARGB) << i;
    }
}

TEST (LogoLevels, EachPixelIsTheRoundedMeanOfTheFourItCoversWithTransparencyPastTheEdge)
{
    // Five pixels high, so that one halving is made, three wide so that its last column and row
    // cover pixels past the edge.
    juce::Image image (juce::Image::ARGB, 3, 5, true, juce::SoftwareImageType());
    // These four opaque pixels fill the block under pixel (0, 0) of the half. Pixels that are not
    // set stay clear, since the image is created cleared.
    image.setPixelAt (0, 0, juce::Colour (0xffffffff));
    image.setPixelAt (1, 0, juce::Colour (0xff000000));
    image.setPixelAt (0, 1, juce::Colour (0xff000000));
    image.setPixelAt (1, 1, juce::Colour (0xff030303));
    // The corner pixel is alone in its block: the half's pixel (1, 2) covers columns 2 and 3 and
    // rows 4 and 5, and three of those four places lie past the edge.
    image.setPixelAt (2, 4, juce::Colour (0xff808080));

    const auto levels = tamsic::detail::LogoLevels::of (image);
    ASSERT_EQ (levels.count, 2);
    const auto& half = levels.images[1];
    ASSERT_EQ (half.getBounds(), juce::Rectangle<int> (0, 0, 2, 3));

    // Raw bytes are read because they hold premultiplied values, the ones being averaged.
    // getPixelAt would divide the alpha out again and show the corner's grey as about 128 instead
    // of 32.
    const juce::Image::BitmapData data (half, juce::Image::BitmapData::readOnly);
    // Byte 3 is alpha and byte 2 is red, the order of an ARGB pixel in memory on a little-endian
    // machine.
    const auto alpha = [&data] (int x, int y) { return (int)data.getPixelPointer (x, y)[3]; };
    const auto red = [&data] (int x, int y) { return (int)data.getPixelPointer (x, y)[2]; };
    EXPECT_EQ (alpha (0, 0), 255);
    // The sum is 258; adding 2 before the division by 4 rounds to nearest and gives 65, where
    // plain truncation would give 64.
    EXPECT_EQ (red (0, 0), (255 + 0 + 0 + 3 + 2) / 4);
    // One opaque grey pixel of four: a quarter of its coverage, rounded.
    EXPECT_EQ (alpha (1, 2), (255 + 2) / 4);
    EXPECT_EQ (red (1, 2), (0x80 + 2) / 4);
    // Covers two clear pixels of column 2 and two places past the edge, so nothing may bleed in
    // from the opaque block beside it.
    EXPECT_EQ (alpha (1, 0), 0);
}

TEST (HeaderLamp, AsksForTheAccentsGlowAtTheDeviceSize)
{
    struct Case
    {
        juce::uint32 accent;
        float keep;
    };
    const auto warmKeep = Theme().shape[Theme::lampKeep];
    // The cases lie on both sides of the warm range: red, yellow at 60 and hue 306 take warmKeep,
    // while 85 and 190 keep 1. Saturation matters too: the channels of 0xffc0a8a8 span only 24 of
    // 192, so it is treated like the greys.
    const Case cases[] = {
        {0xff7ed4e6, 1.0f},     // the product's cyan, hue about 190
        {0xffe8323c, warmKeep}, // saturated red
        {0xffe0e040, warmKeep}, // yellow, hue 60
        {0xff9ee040, 1.0f},     // hue about 85
        {0xffe040d0, warmKeep}, // hue about 306
        {0xff808080, 1.0f},     // grey
        {0xff000000, 1.0f},     // black
        {0xffc0a8a8, 1.0f},     // a red too pale to count as saturated
    };
    for (const auto& c : cases)
    {
        // The accent has to be set before the header is built, as the header is given the theme in
        // its constructor.
        Theme theme;
        theme.accentColour = juce::Colour (c.accent);
        Header header (theme, productHeaderSpec());
        header.setBounds (0, 0, 1100, 48);
        header.setUpdateSource ([] { return offer ("1.2.0"); });

        const auto a = header.lampAsk (2.0f);
        EXPECT_EQ (a.colour, juce::Colour (c.accent));
        EXPECT_FLOAT_EQ (a.strength, theme.shape[Theme::lampUpdateStrength]);
        EXPECT_EQ (a.white, 0.0f);
        EXPECT_FLOAT_EQ (a.keep, c.keep) << juce::String::toHexString ((int)c.accent);
        // The lamp art is 20 pixels for a radius of 3.6, drawn at radius 3.6 at scale 1.
        EXPECT_EQ (a.sizePx, 40);
    }
}

TEST (HeaderLamp, ItsKeyNamesTheSetTheSizeAndTheGlow)
{
    Header header (Theme(), productHeaderSpec());
    header.setBounds (0, 0, 1100, 48);

    // With no update offered the ask is neutral: size 0, a clear colour, and 1 for both strength
    // and keep.
    const auto none = header.lampAsk (1.0f);
    EXPECT_EQ (none.sizePx, 0) << "no mark, no lamp";
    EXPECT_EQ (none.colour, juce::Colour());
    EXPECT_EQ (none.strength, 1.0f);
    EXPECT_EQ (none.keep, 1.0f);

    header.setUpdateSource ([] { return offer ("1.2.0"); });
    struct Case
    {
        float deviceScale;
        const char* key;
    };
    // The key reads set, pixel size, then colour, strength, white and keep, the last three in
    // thousandths: a strength of 2.2 becomes 2200 and a keep of 1 becomes 1000. The size is 20
    // times the device scale, so 1.5 gives 30.
    const Case cases[] = {{1.0f, "family|20|ff7ed4e6:2200:0:1000"},
                          {2.0f, "family|40|ff7ed4e6:2200:0:1000"},
                          {1.5f, "family|30|ff7ed4e6:2200:0:1000"}};
    for (const auto& c : cases)
        EXPECT_EQ (header.lampKey (header.lampAsk (c.deviceScale)), c.key);

    // An ask filled by hand gives every field its own value, so two fields swapped in the key
    // would show. The colour's alpha, 80, is part of the key as well.
    Header::LampAsk red{juce::Colour (0x80e8323c), 1.25f, 0.5f, 0.12f, 7};
    EXPECT_EQ (header.lampKey (red), "family|7|80e8323c:1250:500:120");

    // Preparing stores the sprite together with the key it was made for, and the two must agree:
    // 40 in the key and 40 pixels in width.
    header.prepareLampAt (2.0f);
    EXPECT_EQ (header.lampSpriteKey, "family|40|ff7ed4e6:2200:0:1000");
    ASSERT_TRUE (header.lampSprite.isValid());
    EXPECT_EQ (header.lampSprite.getWidth(), 40);
}

TEST (HeaderPainting, WordsTakeTheInkOfTheirStateAndLitOnesTheirBar)
{
    const Theme theme;
    // A pressed word takes the midpoint of two inks. Unlit, that lies between its rest and hover
    // inks; lit, it lies between caption and text, not towards the white of its hover.
    const auto half = [] (juce::Colour a, juce::Colour b) { return a.interpolatedWith (b, 0.5f); };
    struct Case
    {
        bool lit;
        juce::Button::ButtonState state;
        juce::Colour ink;
    };
    const Case cases[] = {
        {false, juce::Button::buttonNormal, theme.dimColour},
        {false, juce::Button::buttonOver, theme.captionColour},
        {false, juce::Button::buttonDown, half (theme.dimColour, theme.captionColour)},
        {true, juce::Button::buttonNormal, theme.textColour},
        {true, juce::Button::buttonOver, juce::Colours::white},
        {true, juce::Button::buttonDown, half (theme.captionColour, theme.textColour)},
    };
    for (const auto& c : cases)
    {
        Header header (theme, productHeaderSpec());
        // At 1760, 1.6 times the 1100 of the design, strokes are thick enough to hold fully
        // covered pixels, which brightestIn needs to report the pure ink.
        placeInEditor (header, 1760);
        if (c.lit)
            header.setLitWord (2);
        header.wordKeys[2]->setState (c.state);
        const auto image = paintOnBlack (header);

        const auto& l = header.spec.layout;
        const auto s = header.scale;
        // The geometry is in design pixels; multiplying by the header's scale gives positions in
        // the painted image.
        const auto cx = juce::roundToInt (header.geometry.items[2].centre * s);
        const auto cy = juce::roundToInt ((header.geometry.rowTop + l.rowCentre) * s);
        const auto word = juce::Rectangle<int> (cx - 30, cy - 12, 60, 20);
        const auto what = juce::String (c.lit ? "lit " : "unlit ") + juce::String ((int)c.state);
        expectColour (brightestIn (image, word), c.ink, what);

        const auto barY = juce::roundToInt ((header.geometry.rowTop + l.rowCentre + l.litDrop) * s);
        const auto bar = image.getPixelAt (cx, barY);
        // A lit word must show the accent at this point. For an unlit one a limit on brightness is
        // enough to prove that no bar was drawn.
        if (c.lit)
            expectColour (bar, theme.accentColour, what + " bar");
        else
            EXPECT_LT (bar.getBrightness(), 0.2f) << what;
    }
}

TEST (HeaderPainting, TheUpdateMarksStateChangesItsInkButNotItsLamp)
{
    const Theme theme;
    Header header (theme, productHeaderSpec());
    placeInEditor (header, 1100);
    header.setUpdateSource ([] { return offer ("1.2.0"); });

    const auto mark = header.markKey->getBounds();
    // The lamp's share is 4 + 1.5 + 7.2 + 4 = 16.7 design pixels, of which 7.2 is the diameter for
    // a radius of 3.6. At scale 1 it rounds to 17.
    const auto lamp = mark.withWidth (juce::roundToInt ((4.0f + 1.5f + 2 * 3.6f + 4.0f) * header.scale));
    // Twelve more pixels are left out so that the lamp's light cannot pass for the brightest ink
    // of the text.
    const auto text = mark.withTrimmedLeft (lamp.getWidth() + 12);

    std::vector<juce::Image> lamps;
    struct Case
    {
        juce::Button::ButtonState state;
        bool hovered, pressed;
    };
    for (const auto& c : {Case{juce::Button::buttonNormal, false, false}, Case{juce::Button::buttonOver, true, false},
                          Case{juce::Button::buttonDown, true, true}})
    {
        header.markKey->setState (c.state);
        const auto image = paintOnBlack (header);
        expectColour (brightestIn (image, text), theme.updateInk (c.hovered, c.pressed), juce::String ((int)c.state));
        // A clipped image still refers to the pixels of the larger picture; the copy gives each
        // lamp pixels of its own to compare.
        lamps.push_back (image.getClippedImage (lamp).createCopy());
    }

    const auto bytesOfLamp = [] (const juce::Image& i) { return bytesOf (i); };
    // Without this check, three equally black areas would pass the comparisons below.
    ASSERT_GT (brightestIn (lamps[0], lamps[0].getBounds()).getBrightness(), 0.3f) << "the lamp is drawn";
    EXPECT_EQ (bytesOfLamp (lamps[0]), bytesOfLamp (lamps[1]));
    EXPECT_EQ (bytesOfLamp (lamps[0]), bytesOfLamp (lamps[2]));
}

TEST (HeaderPainting, PictureAtThreeEditorWidths)
{
    std::vector<juce::Image> strips;
    for (int width : {880, 1100, 1760})
    {
        Header header (Theme(), productHeaderSpec());
        header.setUpdateSource ([] { return offer ("1.1.0"); });
        header.setPresetName ("Broadcast Voice Soft");
        header.setLitWord (0);
        // Offer, name and lit word are set before the header gets its size here, so placing it has
        // to lay out state that is already present.
        placeInEditor (header, width);
        strips.push_back (paintOverDeck (header));
    }

    // The same at the design width with the seat, a word, the mark and the options key hovered,
    // a preset name too long for the seat, and Tips lit.
    {
        Header header (Theme(), productHeaderSpec());
        header.setUpdateSource ([] { return offer ("1.1.0"); });
        header.setPresetName ("A very long preset name that runs past the room of the seat");
        header.setLitWord (1);
        // Words 1 and 3 belong to different groups, so lighting the second leaves the first lit.
        header.setLitWord (3);
        placeInEditor (header, 1100);
        header.presetsKey->setState (juce::Button::buttonOver);
        header.wordKeys[2]->setState (juce::Button::buttonOver);
        header.markKey->setState (juce::Button::buttonOver);
        header.optionsKey->setState (juce::Button::buttonOver);
        strips.push_back (paintOverDeck (header));
    }

    // The pictures are meant for the eye; the test itself only requires that the file was written.
    EXPECT_TRUE (testing_support::savePng (stacked (strips), "header.png").existsAsFile());
}

TEST (HeaderPainting, ALongVersionStaysInTheStatusSlotAndLeavesEveryWordItsKey)
{
    // As long as a version the update check keeps may be.
    const juce::String longest ("10.4.2-rc.1 (build 1234) final.x");
    ASSERT_EQ (longest.length(), 32);

    std::vector<juce::Image> strips;
    for (int width : {880, 1100, 1760})
    {
        SCOPED_TRACE (width);
        // A header with a short version serves as the reference: every word key of the long one
        // must have the same bounds.
        Header usual (Theme(), productHeaderSpec());
        usual.setUpdateSource ([] { return offer ("1.1"); });
        placeInEditor (usual, width);

        Header header (Theme(), productHeaderSpec());
        header.setUpdateSource ([longest] { return offer (longest); });
        placeInEditor (header, width);
        for (size_t i = 0; i < header.wordKeys.size(); ++i)
            EXPECT_EQ (header.wordKeys[i]->getBounds(), usual.wordKeys[i]->getBounds()) << header.spec.words[i].text;
        EXPECT_LE (header.wordKeys.back()->getRight(), header.markKey->getX());
        EXPECT_EQ (header.markKey->getRight(), usual.markKey->getRight());
        // The description carries the whole version, however much of it the slot has room to
        // paint.
        EXPECT_EQ (header.markKey->getDescription(), "Update " + longest);
        strips.push_back (paintOverDeck (header));
    }
    EXPECT_TRUE (testing_support::savePng (stacked (strips), "header-long-version.png").existsAsFile());
}
