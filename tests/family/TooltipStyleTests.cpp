/*
 * Pins the colours, sizes and typeface of the tooltip style, then uses that style for real. The
 * first tests read the fields of tooltipStyle() directly and compare its font function with the
 * font store. The later ones hand the style to a card window, which places and paints a tip, and
 * to the tooltip layout, whose glyphs are counted.
 */
#include "family/TooltipStyle.h"

#include "art/Store.h"
#include "toolkit/TipLayout.h"
#include "toolkit/TipText.h"
#include "toolkit/TooltipCardWindow.h"

#include <gtest/gtest.h>

TEST (FamilyTooltipStyle, HasTheFamilyColoursShapeAndTextSizes)
{
    const auto style = tamsic::family::tooltipStyle();

    // The field name is streamed into the failure message, since the loop reports the same source
    // line for every row. EXPECT lets the remaining rows run after a mismatch.
    const struct
    {
        const char* field;
        juce::Colour value, expected;
    } colours[] = {{"card", style.cardColour, juce::Colour (0xff0e1216)},
                   {"border", style.borderColour, juce::Colour (0xff2b333d)},
                   {"shadow", style.shadowColour, juce::Colour (0x8c000000)},
                   {"title", style.titleColour, juce::Colour (0xffeef1f5)},
                   {"body", style.bodyColour, juce::Colour (0xffc3c9d2)},
                   {"small", style.smallColour, juce::Colour (0xff9da5b0)}};

    for (const auto& c : colours)
        EXPECT_EQ (c.value.getARGB(), c.expected.getARGB()) << c.field;

    const struct
    {
        const char* field;
        float value, expected;
    } figures[] = {{"corner radius", style.cornerRadius, 4.0f}, {"title kerning", style.titleKerning, 0.08f},
                   {"title height", style.titleHeight, 10.5f},  {"body height", style.bodyHeight, 12.5f},
                   {"footer height", style.smallHeight, 11.5f}, {"margin", style.margin, 16.0f}};

    for (const auto& f : figures)
        EXPECT_FLOAT_EQ (f.value, f.expected) << f.field;

    EXPECT_TRUE (style.titleUpperCase);
    EXPECT_TRUE (style.titleBold);
    EXPECT_FALSE (style.tintFromFace);
}

TEST (FamilyTooltipStyle, CardsUseTheFamilyTypefaceWithoutExtraKerning)
{
    const auto style = tamsic::family::tooltipStyle();
    // Stops the test here if no font function is set, as the loop below calls it.
    ASSERT_TRUE (style.font != nullptr);

    for (const bool bold : {false, true})
    {
        const auto font = style.font (11.5f, bold);
        const auto family = tamsic::family::art::Store::get().font (11.5f, bold, 0.0f);
        EXPECT_EQ (font.getTypefaceName(), family.getTypefaceName());
        EXPECT_EQ (font.getTypefaceStyle(), family.getTypefaceStyle());
        EXPECT_EQ (font.getHeight(), 11.5f);
        EXPECT_EQ (font.getExtraKerningFactor(), 0.0f);
    }
}

TEST (FamilyTooltipStyle, TheCardWindowPaintsInIt)
{
    juce::Component face;
    face.setSize (400, 300);
    // The window holds a pointer to face, so it is declared after it and destroyed first.
    brenn5::ui::TooltipCardWindow window (&face, 0);
    window.setStyle (tamsic::family::tooltipStyle());

    auto& look = window.getCardLook();
    EXPECT_EQ (look.getStyle().margin, 16.0f);

    // The three escaped bytes are an em dash in UTF-8, which needs fromUTF8. The blank after them
    // also ends the last hex escape.
    const auto tip = juce::String::fromUTF8 ("Amount \xe2\x80\x94 how far esses are taken down.");
    const auto card = look.getTooltipBounds (tip, {200, 150}, face.getLocalBounds());
    ASSERT_FALSE (card.isEmpty());
    // The style's margin of 16 leaves 368 by 268 of the 400 by 300 face for the card.
    EXPECT_TRUE (face.getLocalBounds().reduced (16).contains (card));

    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
    {
        // The inner scope ends the drawing before a pixel is read. That pixel is taken at half
        // height, away from the rounded corners.
        juce::Graphics g (image);
        look.drawTooltip (g, tip, card.getWidth(), card.getHeight());
    }
    // The family's card colour, untinted.
    EXPECT_EQ (image.getPixelAt (3, card.getHeight() / 2), juce::Colour (0xff0e1216));
}

TEST (FamilyTooltipStyle, HyphenatedWordsShowNoMissingGlyphInTheFamilyTypeface)
{
    // The family typeface has no word joiner, which the card text puts after hyphens.
    const auto style = tamsic::family::tooltipStyle();
    const auto joiner = juce::String::charToString (brenn5::ui::detail::wordJoiner);
    // Guards the test itself: only if the joiner would take up width in this typeface does its
    // absence from the layout prove anything.
    ASSERT_GT (style.font (12.5f, false).getStringWidthFloat (joiner), 0.0f);

    const auto layout = brenn5::ui::detail::makeTooltipLayout ("Double-click resets", 278.0f, style);
    // Summed over lines and runs, so where the text wraps doesn't matter. The expected count is
    // 18; a joiner left in as a glyph would make it 19.
    int glyphs = 0;

    for (const auto& line : layout)
        for (const auto* run : line.runs)
            glyphs += run->glyphs.size();

    // One glyph per character but the blank.
    EXPECT_EQ (glyphs, juce::String ("Double-clickresets").length());
}
