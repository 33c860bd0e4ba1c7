#include "toolkit/CardPlacement.h"

#include <gtest/gtest.h>

using namespace brenn5::ui::detail;

namespace
{
Placement placementOf (juce::Point<int> size, juce::Rectangle<float> target, juce::Rectangle<int> area,
                       float margin = 6.0f)
{
    Placement p;
    p.size = size;
    p.target = target;
    p.area = area;
    p.margin = margin;
    return p;
}
} // namespace

TEST (CardPlacement, PutsTheCardCentredOnThePreferredSide)
{
    auto p = placementOf ({200, 60}, {500, 300, 100, 40}, {0, 0, 1100, 680});
    EXPECT_EQ (placeCard (p), juce::Rectangle<int> (450, 232, 200, 60));

    p.preferBelow = true;
    EXPECT_EQ (placeCard (p), juce::Rectangle<int> (450, 348, 200, 60));

    // No room above inside the margin.
    p.preferBelow = false;
    p.target = {500, 10, 100, 40};
    EXPECT_EQ (placeCard (p), juce::Rectangle<int> (450, 58, 200, 60));
}

TEST (CardPlacement, MovesOffAvoidedControlsAndPastSliderStrips)
{
    auto p = placementOf ({200, 60}, {500, 300, 100, 40}, {0, 0, 1100, 680});
    p.avoids.push_back ({{450, 232, 200, 60}, 1.0f});
    EXPECT_EQ (placeCard (p), juce::Rectangle<int> (450, 348, 200, 60));

    // A slider as wide as the face: the sides have no room, so the card hops past the strip.
    auto slider = placementOf ({200, 60}, {20, 300, 360, 40}, {0, 0, 400, 680});
    slider.avoids.push_back ({{20, 280, 360, 20}, 4.0f});
    slider.avoids.push_back ({{20, 340, 360, 20}, 4.0f});
    EXPECT_EQ (placeCard (slider), juce::Rectangle<int> (100, 212, 200, 60));
}

TEST (CardPlacement, PlacesAroundTheMouseInsideAPaneAndTheEarlierOfEqualCandidatesWins)
{
    // The mouse at the pane's centre: the four pane corners cost the same.
    auto p = placementOf ({120, 60}, {124, 74, 52, 52}, {0, 0, 300, 200});
    p.pane = juce::Rectangle<float> (0, 0, 300, 200);
    p.avoids.push_back ({{80, 30, 140, 140}, 2.5f});
    EXPECT_EQ (placeCard (p), juce::Rectangle<int> (8, 8, 120, 60));
}

TEST (CardPlacement, FallsBackToTheRoomierSideAndShrinksTheMarginOnTinyFaces)
{
    auto big = placementOf ({250, 150}, {100, 20, 100, 30}, {0, 0, 300, 200});
    EXPECT_EQ (placeCard (big), juce::Rectangle<int> (25, 44, 250, 150));

    big.target = {100, 150, 100, 30};
    EXPECT_EQ (placeCard (big), juce::Rectangle<int> (25, 6, 250, 150));

    // A margin of 16 on a 40 px face shrinks to 10.
    const auto tiny = placementOf ({8, 8}, {14, 14, 4, 4}, {0, 0, 40, 40}, 16.0f);
    EXPECT_EQ (placeCard (tiny), juce::Rectangle<int> (12, 22, 8, 8));
}

TEST (CardPlacement, RoundsFractionalPlacesOutward)
{
    const auto p = placementOf ({100, 40}, {300.5f, 300.25f, 51, 40}, {0, 0, 1100, 680});
    // Centred above: x = 300.5 + 25.5 - 50 = 276, y = 300.25 - 48 = 252.25.
    EXPECT_EQ (placeCard (p), juce::Rectangle<int> (276, 252, 100, 41));
}
