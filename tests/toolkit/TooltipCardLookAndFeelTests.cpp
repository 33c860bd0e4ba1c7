/*
 * Checks where a tooltip card is placed and how it is coloured. The fixture builds a face with a
 * small key and a large pane, and the window's decideTip is polled until it hands out a tip for
 * one of them. After that the window's look is asked for bounds, which depend on the control the
 * tip came from, and is made to paint into an image. A look used on its own, with no such control,
 * has just the mouse position to go by.
 */
#include "toolkit/TooltipCardWindow.h"

#include "toolkit/TipText.h"

#include <gtest/gtest.h>

using brenn5::ui::TooltipCardLookAndFeel;
using brenn5::ui::TooltipCardWindow;
using brenn5::ui::TooltipStyle;

namespace
{
struct Face : juce::Component
{
    // The solid red gives the card a known hue to take its tint from.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};

struct Pane : juce::Component, juce::SettableTooltipClient
{
};

struct LookFixture : ::testing::Test
{
    LookFixture()
    {
        face.setSize (1100, 680);
        key.setBounds (500, 300, 80, 30);
        key.setTooltip ("Bypass");
        face.addAndMakeVisible (key);
        // As wide as the face and 280 high, so a card beside it would lie far from the mouse.
        pane.setBounds (0, 400, 1100, 280);
        pane.setTooltip ("Spectrum");
        face.addAndMakeVisible (pane);
    }

    // Polls in steps of 1 ms for 2 seconds, well past the 850 ms delay, and returns an empty
    // string if no card came. Call it before asking for bounds, so that the card belongs to `c`.
    juce::String deliver (juce::Component& c)
    {
        for (juce::uint32 t = 1000; t < 3000; ++t)
            if (auto tip = window.decideTip (c, true, t, {}, false); tip.isNotEmpty())
                return tip;

        return {};
    }

    Face face;
    juce::TextButton key;
    Pane pane;
    // Holds a pointer to the face, so it is declared after it and destroyed before it.
    TooltipCardWindow window{&face, 850};
};
} // namespace

TEST_F (LookFixture, PlacesTheCardBesideItsControlWithinTheFace)
{
    const auto tip = deliver (key);
    ASSERT_TRUE (tip.isNotEmpty());

    auto& look = window.getCardLook();
    const auto card = look.getTooltipBounds (tip, {540, 315}, face.getLocalBounds());
    EXPECT_FALSE (card.intersects (key.getBounds()));
    // The card keeps at least 6 px from the edges of the face.
    EXPECT_TRUE (face.getLocalBounds().reduced (6).contains (card));
    // Centred above the key, 8 px off.
    EXPECT_EQ (card.getBottom(), key.getY() - 8);
    // Two centres in whole pixels can differ by one when a width is odd.
    EXPECT_NEAR (card.getCentreX(), key.getBounds().getCentreX(), 1);
}

TEST_F (LookFixture, OverALargePaneTheCardGoesAroundTheMouseInsideThePane)
{
    const auto tip = deliver (pane);
    ASSERT_TRUE (tip.isNotEmpty());

    const juce::Point<int> mouse{550, 540};
    const auto card = window.getCardLook().getTooltipBounds (tip, mouse, face.getLocalBounds());
    // The mouse keeps a free box of 26 px to each side, here 524 to 576 across and 514 to 566
    // down.
    EXPECT_FALSE (card.intersects (juce::Rectangle<int> (mouse.x - 26, mouse.y - 26, 52, 52)));
    EXPECT_TRUE (pane.getBounds().contains (card));
    EXPECT_LT (card.getY(), 680 - 6);
    // Not beside the whole pane (there is no room outside it below, and above it the key's row).
    EXPECT_GT (card.getY(), pane.getY());
}

TEST_F (LookFixture, TintsTheCardToTheFaceUnlessTheStyleSaysNo)
{
    const auto tip = deliver (key);
    auto& look = window.getCardLook();

    // Asks for the bounds first, since drawTooltip needs the card's size, and returns one pixel
    // from near the left edge at half height as the fill colour.
    const auto paintCard = [&]
    {
        const auto card = look.getTooltipBounds (tip, {540, 315}, face.getLocalBounds());
        juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
        juce::Graphics g (image);
        look.drawTooltip (g, tip, card.getWidth(), card.getHeight());
        return image.getPixelAt (3, card.getHeight() / 2);
    };

    // A red face: the card takes its hue at saturation 0.45 and brightness 0.075.
    const auto tinted = juce::Colour::fromHSV (0.0f, 0.45f, 0.075f, 1.0f);
    const auto fill = paintCard();
    // In bytes that is about 19 for red and 10.5 for green and blue, so rounding may move a
    // channel by one.
    EXPECT_NEAR (fill.getRed(), tinted.getRed(), 1);
    EXPECT_NEAR (fill.getGreen(), tinted.getGreen(), 1);
    EXPECT_NEAR (fill.getBlue(), tinted.getBlue(), 1);

    TooltipStyle own;
    own.tintFromFace = false;
    window.setStyle (own);
    // No tint is computed now, so the colour must match exactly. `look` was fetched before
    // setStyle and has to show the new style as well.
    EXPECT_EQ (paintCard(), own.cardColour);
}

TEST_F (LookFixture, WithoutAnchorTheCardAvoidsTheMouseBoxOnTheRoomierSide)
{
    TooltipCardLookAndFeel look;
    const auto tip = brenn5::ui::detail::preShaped ({"Title", "Lead.", "", ""});

    // Near the top there is more room below the mouse: the card starts at 100 + 26 + 8 = 134 or
    // lower. Near the bottom it has to end at 600 - 34 = 566 or higher.
    const auto upper = look.getTooltipBounds (tip, {300, 100}, {0, 0, 1100, 680});
    EXPECT_GE (upper.getY(), 100 + 26 + 8);

    const auto lower = look.getTooltipBounds (tip, {300, 600}, {0, 0, 1100, 680});
    EXPECT_LE (lower.getBottom(), 600 - 26 - 8);
}
