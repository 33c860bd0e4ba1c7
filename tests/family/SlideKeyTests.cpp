/*
 * Drives a slide key with three seats through the ways of moving it: direct picks, presses and
 * drags, the wheel, arrow keys and clicks on its caps. The fixture places the key on its deck
 * region and collects what onPick reports, so a test can tell a reported change from a silent
 * select. The selection carries over within a test, and many expected values depend on the seat
 * chosen just before. The first and last tests check the layout and the painted overlay.
 */
#include "family/SlideKey.h"
#include "tests/family/DeckFixture.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

using tamsic::family::SlideKey;
using tamsic::family::Theme;
using testing_support::MouseEvents;

namespace
{
struct SlideFixture : ::testing::Test
{
    // Declared before the slide, so the deck outlives the component placed on it.
    testing_support::DeckParent deck;
    SlideKey slide{Theme(), "wispel", "style", {"Smooth", "Split", "Surgical"}};
    std::vector<int> picks;

    SlideFixture()
    {
        deck.place (slide);
        slide.onPick = [this] (int i) { picks.push_back (i); };
    }

    // The event carries its own time, so a test can set the pause between wheel moves without
    // waiting.
    void wheel (juce::MouseWheelDetails details, juce::Time t)
    {
        MouseEvents mouse (slide);
        slide.mouseWheelMove (mouse.wheelAt (t), details);
    }

    // The states come in the order of caps, which is the order of the seats.
    std::vector<bool> toggles() const
    {
        std::vector<bool> states;
        for (auto* cap : slide.caps)
            states.push_back (cap->getToggleState());
        return states;
    }
};

juce::MouseWheelDetails smooth (float d)
{
    return MouseEvents::smooth (d);
}
} // namespace

TEST_F (SlideFixture, PlacesItselfOnItsRegionAndSplitsItBetweenTheSeats)
{
    // The style region (280, 570, 240, 50) grown by one design pixel.
    EXPECT_EQ (slide.getBounds(), juce::Rectangle<int> (279, 569, 242, 52));
    EXPECT_FLOAT_EQ (slide.scale, 1.0f);
    // Seats at 324, 400 and 476: caps meet halfway between them, inside the region's inner band.
    EXPECT_EQ (slide.caps[0]->getBounds(), juce::Rectangle<int> (2, 2, 81, 48));
    // Relative to the key the seats are at 45, 121 and 197, so the caps meet at (45 + 121) / 2 =
    // 83 and (121 + 197) / 2 = 159. The outer caps end 2 px inside the key, at 2 and 240, which
    // makes them 81 wide against 76.
    EXPECT_EQ (slide.caps[1]->getBounds(), juce::Rectangle<int> (83, 2, 76, 48));
    EXPECT_EQ (slide.caps[2]->getBounds(), juce::Rectangle<int> (159, 2, 81, 48));

    deck.place (slide, 2.0f);
    EXPECT_FLOAT_EQ (slide.scale, 2.0f);
    EXPECT_EQ (slide.getBounds(), juce::Rectangle<int> (558, 1138, 484, 104));
    EXPECT_EQ (slide.caps[1]->getBounds(), juce::Rectangle<int> (166, 4, 152, 96));

    // An unknown region name gives empty bounds instead of a failure.
    SlideKey lost (Theme(), "wispel", "nowhere", {"A"});
    EXPECT_TRUE (lost.placeOn ({0, 0, 1100, 680}).isEmpty());
}

TEST_F (SlideFixture, PickClampsAndReportsOnlyChanges)
{
    struct Case
    {
        int index;
        int selected;
        std::vector<int> reported;
    };
    // The cases run in order on one key: 9 clamps to 2, which is already selected, so nothing is
    // reported, while -5 clamps to 0 and is a change from 2.
    const Case cases[] = {
        {0, 0, {}}, {2, 2, {2}}, {2, 2, {}}, {9, 2, {}}, {-5, 0, {0}}, {1, 1, {1}},
    };
    for (const auto& c : cases)
    {
        picks.clear();
        slide.pick (c.index);
        EXPECT_EQ (slide.getSelected(), c.selected) << c.index;
        EXPECT_EQ (picks, c.reported) << c.index;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (toggles()[(size_t)i], i == c.selected) << c.index;
    }

    slide.select (0);
    // The one entry is left from the last case, which picked seat 1.
    EXPECT_TRUE (picks.size() == 1) << "a silent selection reports nothing";
    EXPECT_EQ (toggles(), (std::vector<bool>{true, false, false}));
}

TEST_F (SlideFixture, PressesAndDragsPickTheNearestSeat)
{
    MouseEvents mouse (slide);
    struct Case
    {
        float x; // in design pixels
        int seat;
    };
    // Halfway between two seats the lower one wins.
    const Case cases[] = {{476.0f, 2}, {362.0f, 0}, {362.5f, 1}, {438.0f, 1}, {300.0f, 0}, {519.0f, 2}};
    for (const auto& c : cases)
        slide.mouseDrag (mouse.drag ({c.x - 279.0f, 20.0f}));
    // Six drags give five reports: 438 is halfway between 400 and 476, so it stays on seat 1,
    // already selected by 362.5.
    EXPECT_EQ (picks, (std::vector<int>{2, 0, 1, 0, 2}));

    picks.clear();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    slide.mouseDown (mouse.press ({197.0f, 20.0f}, right));
    slide.caps[1]->mouseDown (MouseEvents (*slide.caps[1]).press ({10.0f, 10.0f}, right));
    EXPECT_TRUE (picks.empty()) << "a secondary press picks nothing";

    slide.mouseDown (mouse.press ({120.0f, 20.0f}));
    EXPECT_EQ (picks, std::vector<int>{1});

    picks.clear();
    deck.editor.setEnabled (false);
    // x 45 is on seat 0 while seat 1 is selected, so an enabled key would have reported this drag.
    slide.mouseDrag (mouse.drag ({45.0f, 20.0f}));
    EXPECT_TRUE (picks.empty()) << "disabled through its parent";
}

TEST_F (SlideFixture, WheelStepsFollowTheSharedWheelFeel)
{
    const auto t0 = juce::Time::getCurrentTime();
    const auto at = [t0] (int ms) { return t0 + juce::RelativeTime::milliseconds (ms); };

    wheel (smooth (0.05f), at (0));
    EXPECT_EQ (slide.getSelected(), 0) << "0.05 is less than a step";
    wheel (smooth (0.05f), at (100));
    EXPECT_EQ (slide.getSelected(), 1) << "0.10 makes one step";
    // One step out of 0.10 leaves 0.04, so a step takes 0.06. Had the remainder survived the 600
    // ms pause, 0.04 + 0.05 = 0.09 would have made another step.
    wheel (smooth (0.05f), at (700));
    EXPECT_EQ (slide.getSelected(), 1) << "the 0.04 left over was forgotten after the pause";

    // Each notch check first goes back to seat 0 silently, so the steps show as the seat number.
    slide.select (0);
    wheel (MouseEvents::notch (0.2f), at (800));
    EXPECT_EQ (slide.getSelected(), 1) << "a notch of 0.2 steps once";
    slide.select (0);
    wheel (MouseEvents::notch (0.9f), at (900));
    EXPECT_EQ (slide.getSelected(), 2) << "0.9 steps twice";
    wheel (MouseEvents::notch (-0.2f), at (1000));
    EXPECT_EQ (slide.getSelected(), 1);

    // The copy heard through a cap's mouse listening is not counted again.
    MouseEvents onCap (*slide.caps[0]);
    slide.mouseWheelMove (onCap.wheelAt (at (1100)), MouseEvents::notch (0.5f));
    EXPECT_EQ (slide.getSelected(), 1);
}

TEST_F (SlideFixture, ArrowsStepWithoutModifiers)
{
    // The key press counts as handled even when there is no seat further left; a modifier or a
    // vertical arrow leaves it to others.
    EXPECT_TRUE (slide.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (picks.empty()) << "left on the first seat keeps it";
    EXPECT_TRUE (slide.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (picks, std::vector<int>{1});
    EXPECT_FALSE (slide.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (slide.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (slide.getSelected(), 1);
}

TEST_F (SlideFixture, AUserClickOnACapPicksItsSeatAndACodeToggleDoesNot)
{
    // With sendNotification JUCE runs the button's click callbacks too, so a click callback alone
    // does not prove a user's click.
    slide.caps[2]->setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (picks.empty());
    slide.caps[2]->triggerClick();
    // triggerClick posts a message, so the pick arrives only once the message loop has run.
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return !picks.empty(); }));
    EXPECT_EQ (picks, std::vector<int>{2});
}

// The style region's state 0 is the plain deck: at seat 0 only its light is patched in.
TEST_F (SlideFixture, PaintsTheStateOverlayOnlyAwayFromTheFirstSeat)
{
    // Renders the key and its caps onto a cleared, transparent image, so a pixel's alpha shows
    // whether anything was painted there.
    const auto paintAt = [this] (int seat)
    {
        slide.select (seat);
        juce::Image image (juce::Image::ARGB, slide.getWidth(), slide.getHeight(), true);
        juce::Graphics g (image);
        slide.paintEntireComponent (g, false);
        return image;
    };
    // Light 0 (310, 598, 28, 11) and a point of seat 2's cap beside its word, in the slide key.
    const juce::Point<int> light0 (324 - 279, 603 - 569), seat2 (446 - 279, 582 - 569);

    const auto first = paintAt (0);
    EXPECT_GT (first.getPixelAt (light0.x, light0.y).getAlpha(), 0);
    // Nothing is painted beside the word at seat 0, so the deck beneath shows through.
    EXPECT_EQ (first.getPixelAt (seat2.x, seat2.y).getAlpha(), 0);

    const auto last = paintAt (2);
    EXPECT_GT (last.getPixelAt (seat2.x, seat2.y).getAlpha(), 0) << "the overlay of seat 2";
}
