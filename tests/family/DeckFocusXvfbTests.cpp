/*
 * Tries the deck controls in a real desktop window, since a JUCE component can take the keyboard
 * focus only while it is showing. The OnScreen fixture opens the window and pumps messages until
 * it shows; its tests then give a cap the focus, send key presses or paint, and read back focus,
 * picks or painter calls. The last test builds its own window, because it has to clear the art
 * store first.
 */
#include "family/KeyBay.h"
#include "family/SlideKey.h"
#include "tests/family/DeckFixture.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

using tamsic::family::KeyBay;
using tamsic::family::SlideKey;
using tamsic::family::Theme;

namespace
{
struct OnScreen : ::testing::Test
{
    testing_support::DeckParent deck;
    SlideKey slide{Theme(), "wispel", "style", {"Smooth", "Split", "Surgical"}};
    KeyBay bay{Theme(), "wispel", "listen", {"Band", "Voice", "Removed"}, KeyBay::atMostOneLit};

    OnScreen()
    {
        wispel::test::ignoreXErrors();
        deck.place (slide);
        deck.place (bay);
        deck.editor.addToDesktop (0);
        deck.editor.setVisible (true);
        // A window is shown asynchronously, so messages must run before a test may ask for the
        // focus.
        testing_support::pumpUntil ([this] { return deck.editor.isShowing(); });
    }
};
} // namespace

TEST_F (OnScreen, ArrowsMoveTheFocusToTheSelectedSeatEvenAtTheEnd)
{
    slide.caps[0]->grabKeyboardFocus();
    // At seat 0 the left arrow has nowhere to go, yet the press still counts as handled and the
    // focus stays on that seat.
    EXPECT_TRUE (slide.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (slide.caps[0]->hasKeyboardFocus (false));
    EXPECT_TRUE (slide.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (slide.caps[1]->hasKeyboardFocus (false));
}

TEST_F (OnScreen, WithNothingLitAnArrowLightsTheFocusedKey)
{
    std::vector<int> picks;
    bay.onPick = [&] (int i) { picks.push_back (i); };
    // No key of the bay has been lit, so the focus is the arrow's only starting point.
    bay.caps[2]->grabKeyboardFocus();
    EXPECT_TRUE (bay.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (picks, std::vector<int>{2}) << "the focused key itself, not a step from it";
    EXPECT_TRUE (bay.caps[2]->hasKeyboardFocus (false));
}

// The focus ring is drawn only for the cap that has the focus.
TEST_F (OnScreen, OnlyTheFocusedCapDrawsItsRing)
{
    std::vector<int> rings (3, 0);
    for (int i = 0; i < 3; ++i)
        bay.caps[i]->focusPainter = [&rings, i] (juce::Graphics&) { ++rings[(size_t)i]; };

    bay.caps[1]->grabKeyboardFocus();
    juce::Image image (juce::Image::ARGB, bay.getWidth(), bay.getHeight(), true);
    {
        juce::Graphics g (image);
        // Paints the bay and its caps in this very call. No messages run between setting the
        // painters and reading the counters, so the counts come from this one pass.
        bay.paintEntireComponent (g, false);
    }
    EXPECT_EQ (rings, (std::vector<int>{0, 1, 0}));
}

// On screen a patch whose art is not decoded yet is drawn as nothing, asked for in the background,
// and the bay is repainted once it is ready.
TEST (DeckPatch, OnScreenAMissingPatchIsAskedForAndTheControlRepainted)
{
    wispel::test::ignoreXErrors();
    // Comes before DeckParent, whose constructor registers the product set with the store; the
    // other way round that registration would be lost.
    settleAndDelete (tamsic::family::art::Store::get());
    testing_support::DeckParent deck;
    KeyBay bay (Theme(), "wispel", "listen", {"Band", "Voice", "Removed"}, KeyBay::atMostOneLit);
    deck.place (bay);
    // Bit 0 lights the first key, Band, whose light is probed below.
    bay.litMask = 1;
    deck.editor.addToDesktop (0);
    deck.editor.setVisible (true);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return deck.editor.isShowing(); }));

    // Band's light, in the bay.
    const juce::Point<int> light (666 - 619, 602 - 569);
    // Paints into a clear image, so alpha 0 at the light means that nothing was drawn there.
    const auto lightAlpha = [&]
    {
        juce::Image image (juce::Image::ARGB, bay.getWidth(), bay.getHeight(), true);
        juce::Graphics g (image);
        bay.paintEntireComponent (g, false);
        return image.getPixelAt (light.x, light.y).getAlpha();
    };

    auto& store = tamsic::family::art::Store::get();
    EXPECT_EQ (lightAlpha(), 0) << "nothing drawn while the art is missing";
    EXPECT_FALSE (store.waiters.empty());
    // Pumping messages lets the background work report back; the second paint may only be judged
    // once nobody waits any more.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return store.waiters.empty(); }));
    EXPECT_EQ (lightAlpha(), 255);
}
