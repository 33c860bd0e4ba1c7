/*
 * Checks that the theme's derived colours keep their relation to the accent colour in hue,
 * saturation, brightness and alpha.
 */
#include "analyzer/Theme.h"

#include <gtest/gtest.h>

// The derived colours are computed while the program loads; a wrong order would leave them black.
TEST (Theme, DerivedColoursFollowTheAccent)
{
    using namespace wispel::theme;

    EXPECT_EQ (outSpectrum, lightHigh);
    EXPECT_EQ (removedFill, light);

    // Colours hold 8 bits a channel, a step of about 0.004, so the ratios are compared with a
    // tolerance.
    EXPECT_NEAR (lightHigh.getSaturation(), 0.1f, 0.01f);
    EXPECT_NEAR (lightHigh.getBrightness(), juce::jmin (1.0f, 1.25f * light.getBrightness()), 0.01f);
    EXPECT_NEAR (lightHigh.getHue(), light.getHue(), 0.01f);

    EXPECT_NEAR (ridePaint.getBrightness(), 0.95f * light.getBrightness(), 0.01f);
    EXPECT_NEAR (ridePaint.getSaturation(), light.getSaturation(), 0.01f);
    EXPECT_NEAR (ridePaint.getHue(), light.getHue(), 0.01f);

    for (const auto& [colour, alpha] : {std::pair{paneHairline, 0x6b}, std::pair{paneWash, 0x0b}})
    {
        EXPECT_EQ (colour.getAlpha(), alpha);
        // Made opaque again, the pane colours must equal the accent exactly: they differ from it
        // in alpha alone.
        EXPECT_EQ (colour.withAlpha ((juce::uint8)0xff), light);
    }
}
