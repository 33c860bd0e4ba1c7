/*
 * Checks which text the chip shows for a given width, and how mouse events change its look and
 * trigger its click. The text is tested through a static function without a chip; the mouse
 * handlers are called directly on a chip that is rendered to an image.
 */
#include "tests/support/MouseEvents.h"
#include "updates/UpdateChip.h"

#include <gtest/gtest.h>

using tamsic::updates::UpdateChip;

TEST (UpdateChip, ALongVersionFallsBackToTheWordAloneWhereItDoesNotFit)
{
    const auto width = [] (const juce::String& text) { return UpdateChip::font().getStringWidthFloat (text); };
    const juce::String shortOffer = "UPDATE 1.1";
    const juce::String longOffer = "UPDATE 1.0.5-beta.20240612";
    // Both checks are preconditions of the table: at rest a chip of 118 px leaves 99 px for text,
    // lit it leaves 109. A font that broke them would make the rows meaningless, so the test stops
    // here.
    ASSERT_LT (width (shortOffer), 118.0f - 19.0f);
    ASSERT_GT (width (longOffer), 118.0f - 9.0f);

    struct Case
    {
        juce::String text;
        float width;
        bool lit;
        juce::String shown;
    };
    // Lit, this leaves 5 px more than the text needs; at rest it is 5 px short.
    const auto between = width (shortOffer) + 14.0f; // fits lit (9 px of room) but not at rest (19)
    const Case cases[] = {
        {shortOffer, 118.0f, false, shortOffer}, {longOffer, 118.0f, false, "UPDATE"},
        {longOffer, 118.0f, true, "UPDATE"},     {shortOffer, between, true, shortOffer},
        {shortOffer, between, false, "UPDATE"},  {"NO UPDATE", 10.0f, false, "NO UPDATE"}, // only offers shorten
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateChip::fittedText (c.text, c.width, c.lit), c.shown) << c.text << " in " << c.width;
}

TEST (UpdateChip, AReleaseAnywhereClicksAndHoverOrPressLightsTheChip)
{
    UpdateChip chip;
    chip.setBounds (0, 0, 118, 24);
    chip.setText ("UPDATE 1.1");
    chip.setColour (juce::Colour (0xff7ed4e6));
    int clicks = 0;
    chip.onClick = [&clicks] { ++clicks; };
    testing_support::MouseEvents mouse (chip);

    // Each call paints the chip afresh and reads its middle pixel, so a changed state shows
    // without a window.
    const auto centre = [&chip] { return chip.createComponentSnapshot (chip.getLocalBounds()).getPixelAt (59, 12); };
    const auto atRest = centre();
    chip.mouseEnter (mouse.press ({10.0f, 10.0f}));
    EXPECT_NE (centre(), atRest);
    chip.mouseExit (mouse.press ({10.0f, 10.0f}));
    EXPECT_EQ (centre(), atRest);

    chip.mouseDown (mouse.press ({10.0f, 10.0f}));
    EXPECT_NE (centre(), atRest);
    EXPECT_EQ (clicks, 0);
    // The point lies far outside the 118 by 24 chip, yet the release counts as a click and also
    // ends the lit look.
    chip.mouseUp (mouse.release ({500.0f, 300.0f}));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (centre(), atRest);
}
