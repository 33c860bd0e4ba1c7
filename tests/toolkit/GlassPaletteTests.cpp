/*
 * Checks the glass palette's colour constants against literal ARGB values, and the font that
 * brandFont builds against JUCE's default sans serif. Both tests work on plain values, so no
 * window or message loop is needed.
 */
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPalette.h"

#include <gtest/gtest.h>

namespace
{
struct PaletteRow
{
    const char* name;
    // A reference, so a row reads the palette constant itself.
    const juce::Colour& colour;
    juce::uint32 argb;
};
} // namespace

TEST (GlassPalette, HoldsTheFourteenNamedColours)
{
    using namespace brenn5::glass;
    const PaletteRow rows[] = {
        {"field", field, 0xff050608},
        {"glassBg", glassBg, 0xff0b0d11},
        {"bar", bar, 0xff14161c},
        {"chip", chip, 0xff1b1f26},
        {"chipHi", chipHi, 0xff242933},
        {"line", line, 0xff272c35},
        {"lineSoft", lineSoft, 0xff1a1e25},
        {"textHi", textHi, 0xfff2f5f8},
        {"textMid", textMid, 0xffc4cad3},
        {"textDim", textDim, 0xff79818c},
        {"textFaint", textFaint, 0xff4e555f},
        {"textOnLight", textOnLight, 0xff0b0d11},
        {"meterHi", meterHi, 0xff86d4f2},
        {"meterTrack", meterTrack, 0xff10141a},
    };

    // The name is streamed into the failure text, since two rows (glassBg and textOnLight) share
    // one value and the number alone would not tell them apart.
    for (const auto& row : rows)
        EXPECT_EQ (row.colour.getARGB(), row.argb) << row.name;
}

TEST (BrandFont, BoldAndRegularDifferOnlyInStyleAndKeepTheirFontHeight)
{
    const auto regular = brenn5::brandFont (13.0f, false);
    const auto bold = brenn5::brandFont (13.0f, true);

    EXPECT_FLOAT_EQ (regular.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (bold.getHeight(), 13.0f);
    EXPECT_EQ (regular.getTypefaceName(), bold.getTypefaceName());
    EXPECT_EQ (regular.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (regular.isBold());
    // A kerning or horizontal scale other than JUCE's neutral values would change text widths
    // without changing the height checked above.
    for (const auto& font : {regular, bold})
    {
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    }
}
