/*
 * Checks in a real window that losing keyboard focus during a hold ends it and restores the
 * earlier mode, while keeping focus does not.
 */
#include "tests/analyzer/ListenTestSupport.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

// Focus callbacks reach the binding asynchronously, after the focus has moved.
TEST (ListenFocus, FocusMovingAwayDuringAHoldPutsBackTheMode)
{
    wispel::test::ignoreXErrors();
    testing_support::ListenFixture t;
    juce::TextButton elsewhere ("Elsewhere");
    elsewhere.setWantsKeyboardFocus (true);
    t.deck.editor.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (10, 10, 80, 24);
    t.deck.editor.addToDesktop (0);
    t.deck.editor.setVisible (true);
    // A component can take the focus only once its window is showing.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return t.deck.editor.isShowing(); }));

    t.setMode (1);
    // The held key needs the focus first, or there would be none to lose.
    t.bay->caps[2]->grabKeyboardFocus();
    t.press (2);
    ASSERT_EQ (t.mode(), 3);

    // Focus staying on the held key changes nothing.
    testing_support::pumpUntil ([] { return false; }, 100);
    ASSERT_EQ (t.mode(), 3);

    elsewhere.grabKeyboardFocus();
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return t.mode() == 1; }));
    EXPECT_EQ (t.lit(), 1u);
    EXPECT_EQ (t.recorder.count ("end listen"), 1);
    // The hold is already over, so this late release must not switch to Off.
    t.release (2, 600);
    EXPECT_EQ (t.mode(), 1);
}
