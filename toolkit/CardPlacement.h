#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace brenn5::ui::detail
{
// A part of the face a card should not cover, in face coordinates, and how much that matters.
struct Avoid
{
    juce::Rectangle<float> rect;
    float weight = 1.0f;
};

// What the placement search needs: the card, what it explains, the face and what to keep clear.
struct Placement
{
    juce::Point<int> size;
    // A control's bounds, or a box around the mouse.
    juce::Rectangle<float> target;
    // The face bounds.
    juce::Rectangle<int> area;
    bool preferBelow = false;
    std::vector<Avoid> avoids;
    // A large region under the mouse that the card may be placed inside.
    std::optional<juce::Rectangle<float>> pane;
    float margin = 0.0f;
};

// Where a card goes: beside its target, inside the face's margin, covering as little of the
// avoided areas as it can, near its target. Pure: the same placement always gives the same result.
juce::Rectangle<int> placeCard (const Placement& placement);
} // namespace brenn5::ui::detail
