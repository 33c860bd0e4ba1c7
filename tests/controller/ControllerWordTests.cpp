/*
 * Paints a ControllerWord into an image and counts pixels to check its underline, its faintness
 * when disabled and its measured width. The word takes colours, fonts and scale from the SheetLook
 * it points to, or from a shared fallback when it has none. The underline is measured in column 1,
 * left of the glyphs, so text cannot disturb the count.
 */
#include "controller/ControllerWord.h"

#include <gtest/gtest.h>

using tamsic::midi::ControllerWord;
using tamsic::midi::SheetLook;

namespace
{
// Opaque, so a fully covered underline pixel equals it exactly.
const juce::Colour accent{0xffff0000};

// The image starts out transparent, so any alpha found in it was drawn by the word.
juce::Image paintWord (ControllerWord& word)
{
    juce::Image image (juce::Image::ARGB, word.getWidth(), word.getHeight(), true);
    juce::Graphics g (image);
    word.paintEntireComponent (g, false);
    return image;
}

// Rows of column x drawn exactly in colour: the underline's thickness where no glyph reaches.
int rowsIn (const juce::Image& image, int x, juce::Colour colour)
{
    auto rows = 0;
    // Only exact matches count; a row blended by anti-aliasing would not be included.
    for (int y = 0; y < image.getHeight(); ++y)
        rows += image.getPixelAt (x, y) == colour ? 1 : 0;
    return rows;
}

// Gives 0 when nothing was drawn, which is how the disabled test tells faint from missing.
int highestAlpha (const juce::Image& image)
{
    auto highest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            highest = juce::jmax (highest, (int)image.getPixelAt (x, y).getAlpha());
    return highest;
}
} // namespace

TEST (ControllerWord, AChosenWordIsUnderlinedInTheAccentAsThickAsItsScaleMakesIt)
{
    struct Case
    {
        float scale, underline;
        int height, thickness;
    };
    // Thickness is underline times scale in whole pixels: 2 x 1.5 = 3, while 1 x 0.75 still gives
    // 1. The heights are 28 times the scale: 21, 28 and 42.
    const Case cases[] = {
        {0.75f, 1.0f, 21, 1},
        {1.0f, 1.0f, 28, 1},
        {1.5f, 2.0f, 42, 3},
    };

    for (const auto& c : cases)
    {
        SheetLook look;
        look.theme.accent = accent;
        look.theme.underline = c.underline;
        look.scale = c.scale;
        ControllerWord word ("Word", "");
        word.look = &look;
        word.setSize (word.idealWidth(), c.height);

        EXPECT_EQ (rowsIn (paintWord (word), 1, accent), 0) << "no underline while off";
        word.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (rowsIn (paintWord (word), 1, accent), c.thickness) << c.scale;
    }
}

TEST (ControllerWord, ADisabledWordIsFaintAndNeverUnderlined)
{
    SheetLook look;
    look.theme.accent = accent;
    ControllerWord word ("Word", "");
    word.look = &look;
    word.setSize (80, 28);
    word.setToggleState (true, juce::dontSendNotification);
    // Shows that the enabled word is nearly opaque, so the low limit below really measures the
    // change.
    ASSERT_GT (highestAlpha (paintWord (word)), 200);

    word.setEnabled (false);
    const auto image = paintWord (word);
    EXPECT_EQ (rowsIn (image, 1, accent), 0);
    // 0.35 x 255 is 89.25, rounded up to 90 to allow for rounding in the blend.
    EXPECT_LE (highestAlpha (image), (int)std::ceil (0.35 * 255));
    EXPECT_GT (highestAlpha (image), 0);
}

TEST (ControllerWord, AWordWithoutALookDrawsWithTheFallbackAtScaleOne)
{
    ControllerWord word ("Word", "WORD - a tip");
    word.setSize (80, 28);
    word.setToggleState (true, juce::dontSendNotification);
    const auto& fallback = SheetLook::fallback();
    EXPECT_EQ (fallback.scale, 1.0f);
    EXPECT_EQ (rowsIn (paintWord (word), 1, fallback.theme.accent), 1);
    // The text's width is rounded up to whole pixels, with 2 more added.
    EXPECT_EQ (word.idealWidth(), (int)std::ceil (fallback.width (tamsic::midi::Role::word, "Word")) + 2);
    EXPECT_EQ (word.getDescription(), "WORD - a tip");

    // The shown text may differ from the name, and is what is measured.
    word.displayText = "W";
    EXPECT_LT (word.idealWidth(), (int)std::ceil (fallback.width (tamsic::midi::Role::word, "Word")) + 2);
    EXPECT_EQ (word.getTitle(), "Word");
}
