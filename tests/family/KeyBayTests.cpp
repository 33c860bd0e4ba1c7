/*
 * Checks a bay of three keys in its three modes: at most one lit, exactly one lit, and
 * independent. Clicks and arrow keys go in; reports come out through onPick in the single modes
 * and onKey in the independent one, and the fixture collects both. The lit keys are a bit mask in
 * the bay, which the toggle states of the caps have to follow. The last tests check the pixel
 * geometry of caps and slices, where halves are rounded.
 */
#include "family/KeyBay.h"
#include "tests/family/DeckFixture.h"

#include <gtest/gtest.h>

using tamsic::family::KeyBay;
using tamsic::family::Theme;

namespace
{
struct BayFixture : ::testing::Test
{
    testing_support::DeckParent deck;
    std::unique_ptr<KeyBay> bay;
    std::vector<int> picks;
    std::vector<std::pair<int, bool>> keys;

    KeyBay& make (KeyBay::Mode mode, const char* region = "listen", float scale = 1.0f)
    {
        const juce::StringArray words = juce::String (region) == "util" ? juce::StringArray{"Learn", "Drawer", "Bypass"}
                                                                        : juce::StringArray{"Band", "Voice", "Removed"};
        // Assigning destroys the bay made before, so a reference from an earlier call must not be
        // used again. The lists picks and keys carry on.
        bay = std::make_unique<KeyBay> (Theme(), "wispel", region, words, mode);
        deck.place (*bay, scale);
        bay->onPick = [this] (int i) { picks.push_back (i); };
        bay->onKey = [this] (int i, bool on) { keys.emplace_back (i, on); };
        return *bay;
    }

    // A click delivered as user input, as from the keyboard or an accessibility client.
    void click (int key)
    {
        // Either list may grow, depending on the mode. A click that reports nothing, such as one
        // on the lit key in oneLit, waits for the full limit.
        const auto before = picks.size() + keys.size();
        bay->caps[key]->triggerClick();
        testing_support::pumpUntil ([&] { return picks.size() + keys.size() > before; }, 200);
    }

    std::vector<bool> toggles() const
    {
        std::vector<bool> states;
        for (auto* cap : bay->caps)
            states.push_back (cap->getToggleState());
        return states;
    }

    bool press (int keyCode) { return bay->keyPressed (juce::KeyPress (keyCode)); }
};
} // namespace

TEST_F (BayFixture, AtMostOneLitClicksLightAKeyAloneOrUnlightIt)
{
    auto& b = make (KeyBay::atMostOneLit);
    EXPECT_EQ (b.litMask, 0u);

    click (0);
    click (0);
    click (0);
    click (1);
    // The second click on key 0 unlights it and reports -1. At the end key 1 alone is lit, which
    // is bit 1, a mask of 2.
    EXPECT_EQ (picks, (std::vector<int>{0, -1, 0, 1}));
    EXPECT_EQ (b.litMask, 2u);
    EXPECT_EQ (toggles(), (std::vector<bool>{false, true, false}));
}

TEST_F (BayFixture, OneLitKeepsAKeyLit)
{
    auto& b = make (KeyBay::oneLit);
    EXPECT_EQ (b.litMask, 1u);
    EXPECT_EQ (toggles(), (std::vector<bool>{true, false, false}));

    click (2);
    click (2);
    click (0);
    // Three clicks give two reports, because the second click on key 2 changes nothing.
    EXPECT_EQ (picks, (std::vector<int>{2, 0}));
    EXPECT_EQ (b.litMask, 1u);
}

TEST_F (BayFixture, ArrowsMoveTheLitKeyInTheSingleModes)
{
    auto& b = make (KeyBay::atMostOneLit);
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (picks, std::vector<int>{0}) << "nothing lit and no focus: key 0";

    // Mask 2 is Voice. Setting it directly reports nothing, so the list gains a single 0 from the
    // step up; left on the first key is consumed but silent.
    b.litMask = 2;
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_TRUE (press (juce::KeyPress::leftKey));
    EXPECT_EQ (picks, (std::vector<int>{0, 0})) << "Voice then up to Band, where left stays";

    b.litMask = 4;
    EXPECT_TRUE (press (juce::KeyPress::rightKey));
    EXPECT_EQ (picks.size(), 2u) << "Removed stays lit and reports nothing";

    // An arrow with a modifier and a key that is no arrow are both refused, which leaves them to
    // other handlers.
    EXPECT_FALSE (b.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (press (juce::KeyPress::returnKey));

    auto& independent = make (KeyBay::independent, "util");
    EXPECT_FALSE (independent.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
}

TEST_F (BayFixture, IndependentKeysReportTheirStateAndMomentaryKeysAlwaysOn)
{
    auto& b = make (KeyBay::independent, "util");
    // A cap that does not toggle has no state to report, so each of its clicks is reported as on.
    b.caps[0]->setClickingTogglesState (false); // the owner makes Learn momentary
    click (1);
    click (1);
    click (0);
    click (0);
    using Key = std::pair<int, bool>;
    EXPECT_EQ (keys, (std::vector<Key>{{1, true}, {1, false}, {0, true}, {0, true}}));
    EXPECT_EQ (b.litMask, 0u);

    b.caps[2]->setToggleState (true, juce::sendNotification);
    EXPECT_EQ (keys.size(), 4u) << "a toggle set in code reports nothing";
    EXPECT_EQ (b.litMask, 4u) << "but carries its bit";
}

TEST_F (BayFixture, CodeTogglesAreUndoneAndADisabledBayIsLeftAlone)
{
    auto& b = make (KeyBay::atMostOneLit);
    // Unlike in the independent mode, a toggle set in code does not count here: the caps are put
    // back to match the mask.
    b.caps[1]->setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (picks.empty());
    EXPECT_EQ (toggles(), (std::vector<bool>{false, false, false}));

    deck.editor.setEnabled (false);
    // The mask changes while the bay is disabled through its parent; the caps catch up only when
    // it is enabled.
    b.litMask = 4;
    b.syncKeys();
    EXPECT_EQ (toggles(), (std::vector<bool>{false, false, false})) << "disabled: caps untouched";
    deck.editor.setEnabled (true);
    EXPECT_EQ (toggles(), (std::vector<bool>{false, false, true})) << "enabling syncs";
}

TEST_F (BayFixture, CapsCoverTheirKeysWithAMargin)
{
    auto& b = make (KeyBay::atMostOneLit);
    // The listen region (620, 570, 250, 50) grown by one; Band's key (629, 579, 74, 30) grown by
    // 1.5 puts its corner at 8.5, which rounds to even.
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (619, 569, 252, 52));
    EXPECT_EQ (b.caps[0]->getBounds(), juce::Rectangle<int> (8, 8, 77, 33));
    // Band starts at 629 and Voice at 706, a step of 77, which puts Removed at 783. Less 619 and
    // the margin of 1.5 that is 162.5, rounded to the even 162.
    EXPECT_EQ (b.caps[2]->getBounds(), juce::Rectangle<int> (162, 8, 77, 33));
}

// The utility keys stack 34 design pixels apart; at scale 1.5 the seam between Learn and Drawer
// falls on a half pixel, which the key drawn down takes.
TEST_F (BayFixture, SlicesSplitAlongTheKeysAndTheDownKeyTakesTheSeam)
{
    auto& b = make (KeyBay::independent, "util", 1.5f);
    // The region's corner grown by one design pixel is (989, 534); times 1.5 that is (1483.5,
    // 801), and the half is dropped.
    ASSERT_EQ (b.getPosition(), juce::Point<int> (1483, 801));
    struct Case
    {
        juce::uint32 down;
        int seam; // where Learn's slice ends and Drawer's begins
    };
    // The seam lies at 64.5. With only Learn down its slice grows to 65; otherwise the seam is at
    // 64, also with both down.
    const Case cases[] = {{0, 64}, {1, 65}, {2, 64}, {3, 64}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (b.sliceOf (0, c.down).getBottom(), c.seam) << c.down;
        EXPECT_EQ (b.sliceOf (1, c.down).getY(), c.seam) << c.down;
    }
    // The top edge, 802.5 less 801, rounds from 1.5 to 2 and the bottom is 174, so the height is
    // 172 and not 172.5.
    const auto whole = b.sliceOf (0, 0).getUnion (b.sliceOf (2, 0));
    EXPECT_EQ (whole, juce::Rectangle<int> (2, 2, 135, 172)) << "the region (990, 535, 90, 115) x 1.5";
    EXPECT_EQ (b.sliceOf (1, 0).getWidth(), 135) << "across the split a slice spans the region";

    auto& row = make (KeyBay::atMostOneLit);
    EXPECT_EQ (row.sliceOf (0, 0).getRight(), row.sliceOf (1, 0).getX());
    // Halfway between Band's end (703) and Voice's start (706) is 85.5 in the bay, rounded to even.
    EXPECT_EQ (row.sliceOf (1, 0).getX(), 86);
}
