#include "toolkit/TooltipPolicy.h"

#include <gtest/gtest.h>

using brenn5::ui::TooltipPolicy;

namespace
{
const juce::Point<float> here{100.0f, 100.0f};

// Polls at every step of 1 ms from `from` to `to` and returns the first time the card shows, or
// 0 when it never does.
juce::uint32 firstShown (TooltipPolicy& policy, const juce::String& key, juce::uint32 from, juce::uint32 to,
                         juce::Point<float> position = here)
{
    for (auto t = from; t <= to; ++t)
        if (policy.poll (key, t, position, false))
            return t;

    return 0;
}
} // namespace

TEST (TooltipPolicy, WaitsTheFirstSoonAndSeenDelays)
{
    TooltipPolicy policy;

    EXPECT_EQ (firstShown (policy, "a", 1000, 3000), 1850u);
    EXPECT_EQ (policy.sight(), TooltipPolicy::Sight::first);

    // Straight on to a new tip within the recent window.
    EXPECT_EQ (firstShown (policy, "b", 2000, 4000), 2400u);

    // Back to a tip already seen: the seen delay, even right after a card.
    EXPECT_EQ (firstShown (policy, "a", 3000, 6000), 4800u);
    EXPECT_EQ (policy.sight(), TooltipPolicy::Sight::seen);

    // Off any tip for longer than the recent window: a new tip waits the first delay again.
    EXPECT_EQ (firstShown (policy, "", 5000, 5000), 0u);
    EXPECT_EQ (firstShown (policy, "c", 6000, 8000), 6850u);
}

TEST (TooltipPolicy, APressHidesTheCardAndKeepsCardsAwayForTheQuietTime)
{
    TooltipPolicy policy;
    ASSERT_EQ (firstShown (policy, "a", 1000, 3000), 1850u);

    EXPECT_FALSE (policy.poll ("a", 2000, here, true));
    EXPECT_FALSE (policy.isShowing());

    // The pressed tip stays away while the mouse stays on it, and another tip comes as usual.
    EXPECT_EQ (firstShown (policy, "a", 2001, 5000), 0u);
    EXPECT_EQ (firstShown (policy, "b", 5001, 9000), 5851u);

    // Another tip waits for the end of the quiet time, although its soon delay passes earlier.
    TooltipPolicy pressed;
    ASSERT_EQ (firstShown (pressed, "a", 1000, 3000), 1850u);
    EXPECT_FALSE (pressed.poll ("a", 2000, here, true));
    EXPECT_EQ (firstShown (pressed, "b", 2100, 5000), 3200u);

    // A press, drag or wheel step seen anywhere in the face does the same.
    TooltipPolicy touched;
    ASSERT_EQ (firstShown (touched, "a", 1000, 3000), 1850u);
    touched.touched ("a", 2000);
    EXPECT_FALSE (touched.isShowing());
    EXPECT_EQ (firstShown (touched, "a", 2001, 2099), 0u);
    EXPECT_EQ (firstShown (touched, "b", 2100, 5000), 3200u);
}

TEST (TooltipPolicy, DriftRestartsTheWaitAndLeavingHidesTheCard)
{
    TooltipPolicy policy;
    EXPECT_FALSE (policy.poll ("a", 1000, here, false));
    EXPECT_FALSE (policy.poll ("a", 1500, here + juce::Point<float> (3.0f, 0.0f), false));
    EXPECT_TRUE (policy.poll ("a", 1850, here, false));

    TooltipPolicy drifting;
    EXPECT_FALSE (drifting.poll ("a", 1000, here, false));
    const auto moved = here + juce::Point<float> (4.0f, 0.0f);
    EXPECT_FALSE (drifting.poll ("a", 1500, moved, false));
    EXPECT_FALSE (drifting.poll ("a", 1850, moved, false));
    EXPECT_TRUE (drifting.poll ("a", 2350, moved, false));

    // Shown at `moved`: 10 px away it stays, 11 px away it hides and the wait starts over.
    EXPECT_TRUE (drifting.poll ("a", 2400, moved + juce::Point<float> (0.0f, 10.0f), false));
    const auto away = moved + juce::Point<float> (0.0f, 11.0f);
    EXPECT_FALSE (drifting.poll ("a", 2500, away, false));
    EXPECT_FALSE (drifting.isShowing());
    EXPECT_EQ (firstShown (drifting, "a", 2501, 6000, away), 2500u + 1800);
}

TEST (TooltipPolicy, RestartForgetsTheTipUnderTheMouse)
{
    TooltipPolicy policy;
    ASSERT_EQ (firstShown (policy, "a", 1000, 3000), 1850u);
    policy.restart (2000);
    EXPECT_FALSE (policy.isShowing());
    EXPECT_EQ (firstShown (policy, "a", 2100, 6000), 2100u + 1800);
}

TEST (TooltipPolicy, TimesSurviveTheCounterWrapping)
{
    TooltipPolicy policy;
    const auto start = 0xffffffffu - 100;
    EXPECT_FALSE (policy.poll ("a", start, here, false));
    EXPECT_FALSE (policy.poll ("a", start + 849, here, false));
    EXPECT_TRUE (policy.poll ("a", start + 850, here, false));
}
