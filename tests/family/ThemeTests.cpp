/*
 * Checks the default values of a theme and the ink colours it derives from its accent. The tests
 * build a Theme, set its accent and rest start where needed, then read updateRestValue() and
 * updateInk (hovered, pressed) back. Results are judged by brightness and saturation worked out
 * from the 8-bit channels, so comparisons allow for rounding to bytes.
 */
#include "family/Theme.h"

#include <gtest/gtest.h>

using tamsic::family::Theme;

namespace
{
// One and a half steps of an 8-bit channel, about 0.006: a colour stored in bytes can't hold the
// exact fraction it was made from.
constexpr float byteTolerance = 1.5f / 255.0f;

float brightnessOf (juce::Colour c)
{
    return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f;
}

// Largest minus smallest channel over the largest. For 0xff7ed4e6 that is (230 - 126) / 230, about
// 0.452. Black has no largest channel to divide by and counts as 0.
float saturationOf (juce::Colour c)
{
    const float hi = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    const float lo = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
    return hi > 0.0f ? (hi - lo) / hi : 0.0f;
}

Theme withAccent (juce::uint32 argb, float restStart = 0.9f)
{
    Theme theme;
    theme.accentColour = juce::Colour (argb);
    theme.shape[Theme::inkRestStart] = restStart;
    return theme;
}
} // namespace

TEST (Theme, DefaultsAreTheProductLook)
{
    const Theme theme;
    // These literals are independent of Theme, so a deliberate change of a default has to be
    // repeated here.
    EXPECT_EQ (theme.accentColour.getARGB(), 0xff7ed4e6u);
    EXPECT_EQ (theme.hairlineColour.getARGB(), 0x14ffffffu);
    EXPECT_EQ (theme.setName, "family");
    EXPECT_FLOAT_EQ (theme.shape[Theme::knobGlowDrag], 1.54f);
    EXPECT_FLOAT_EQ (theme.shape[Theme::presetSeatPlateAlpha], 0.055f);
}

// Rest, hovered and pressed ink: brightness and saturation of the opaque result.
TEST (Theme, InkTable)
{
    // The largest and smallest channels of the product accent, 104 / 230. The dim accent below has
    // exactly half of each channel, so its saturation is the same.
    const auto productSaturation = (0xe6 - 0x7e) / float (0xe6);
    struct Case
    {
        const char* name;
        juce::uint32 accent;
        float restStart;
        float rest;
        float restSaturation, hoverSaturation, pressedSaturation;
    };
    const Case cases[] = {
        {"product accent", 0xff7ed4e6, 0.9f, 0.9f, 0.88f * productSaturation, 0.88f * productSaturation,
         0.88f * productSaturation},
        // Brightness and alpha of the accent play no part.
        {"product accent, dim and translucent", 0x403f6a73, 0.9f, 0.9f, 0.88f * productSaturation,
         0.88f * productSaturation, 0.88f * productSaturation},
        {"grey", 0xff808080, 0.9f, 0.9f, 0.0f, 0.0f, 0.0f},
        {"black", 0xff000000, 0.9f, 0.9f, 0.0f, 0.0f, 0.0f},
        // Saturated blue never reaches the luminance floor below full brightness; hovering then
        // takes twice the share of saturation away.
        {"blue", 0xff0000ff, 0.9f, 1.0f, 0.88f, 0.76f, 0.88f},
        {"rest start above 1", 0xff0000ff, 1.3f, 1.3f, 0.88f, 0.76f, 0.88f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto theme = withAccent (c.accent, c.restStart);
        EXPECT_FLOAT_EQ (theme.updateRestValue(), c.rest);

        const auto rest = theme.updateInk (false, false);
        const auto hovered = theme.updateInk (true, false);
        const auto pressed = theme.updateInk (false, true);
        const auto pressedAndHovered = theme.updateInk (true, true);

        for (auto ink : {rest, hovered, pressed})
            EXPECT_EQ (ink.getAlpha(), 255);
        // Pressed wins over hovered when both are set.
        EXPECT_EQ (pressedAndHovered, pressed);

        // updateRestValue() may return more than 1, as with a start of 1.3, but a colour's
        // brightness ends at 1.
        EXPECT_NEAR (brightnessOf (rest), juce::jmin (c.rest, 1.0f), byteTolerance);
        EXPECT_NEAR (brightnessOf (hovered), 1.0f, byteTolerance);
        EXPECT_NEAR (brightnessOf (pressed), 0.8f, byteTolerance);
        // Twice the tolerance, because saturation comes from two rounded channels and is divided
        // by the larger: at the pressed brightness one byte step is already 1/204.
        EXPECT_NEAR (saturationOf (rest), c.restSaturation, 2 * byteTolerance);
        EXPECT_NEAR (saturationOf (hovered), c.hoverSaturation, 2 * byteTolerance);
        EXPECT_NEAR (saturationOf (pressed), c.pressedSaturation, 2 * byteTolerance);
    }
}

TEST (Theme, InkKeepsTheAccentHue)
{
    const auto theme = withAccent (0xff7ed4e6);
    for (auto ink : {theme.updateInk (false, false), theme.updateInk (true, false), theme.updateInk (false, true)})
        EXPECT_NEAR (ink.getHue(), theme.accentColour.getHue(), 0.01f);
}

// Red starts too dark for the floor: the rest value is the first step of 0.01 that clears it.
TEST (Theme, RestValueClimbsToTheLuminanceFloor)
{
    // At 0.9 this red has a luminance of about 0.18, and at 1.0 about 0.22, so the floor of 0.21
    // is crossed between them.
    const auto theme = withAccent (0xffff0000);
    const auto rest = theme.updateRestValue();
    EXPECT_GT (rest, 0.9f);
    EXPECT_LT (rest, 1.0f);

    const auto luminance = [] (juce::Colour c)
    {
        const auto lin = [] (juce::uint8 byte)
        {
            const auto x = byte / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin (c.getRed()) + 0.7152 * lin (c.getGreen()) + 0.0722 * lin (c.getBlue());
    };
    const auto at = [&] (float v) { return luminance (juce::Colour (0.0f, 0.88f, v, 1.0f)); };
    // Together these two pin the first step that clears the floor: 0.97 gives about 0.208 and 0.98
    // about 0.213.
    EXPECT_GE (at (rest), 0.21);
    EXPECT_LT (at (rest - 0.01f), 0.21);
}
