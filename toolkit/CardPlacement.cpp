/*
 * Searches for the cheapest place for a card. It lists places beside the target, the same places
 * moved past heavy obstacles, and the corners of the pane, then drops those that leave the margin
 * or cover the target. The rest are priced by side, by what they cover and by distance, on a scale
 * where covering an area of weight 1 in full costs 1. When none is left, a fallback is clamped
 * into the face and may cover the target.
 */
#include "toolkit/CardPlacement.h"

#include <cmath>

namespace brenn5::ui::detail
{
namespace
{
    constexpr float gap = 8.0f;
    constexpr float hopCost = 0.02f;
    constexpr float paneCornerCost = 0.04f;
    constexpr float offCentreCost = 0.01f;
    // Lighter areas, such as those of the default weight 1, only add to the cost and never make a
    // card hop.
    constexpr float minHopWeight = 1.5f;

    struct Candidate
    {
        juce::Rectangle<float> rect;
        float cost = 0.0f;
    };

    enum class Side
    {
        above,
        below,
        right,
        left
    };

    bool hasArea (juce::Rectangle<float> r)
    {
        return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
    }

    float overlapArea (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        const auto w = juce::jmin (a.getRight(), b.getRight()) - juce::jmax (a.getX(), b.getX());
        const auto h = juce::jmin (a.getBottom(), b.getBottom()) - juce::jmax (a.getY(), b.getY());
        return w > 0.0f && h > 0.0f ? w * h : 0.0f;
    }

    bool overlaps (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return overlapArea (a, b) > 0.0f;
    }

    float distanceBetween (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        const auto dx = juce::jmax (0.0f, juce::jmax (a.getX() - b.getRight(), b.getX() - a.getRight()));
        const auto dy = juce::jmax (0.0f, juce::jmax (a.getY() - b.getBottom(), b.getY() - a.getBottom()));
        return std::hypot (dx, dy);
    }

    // Rounds outward so that no part is cut: x from 10.4 to 110.4 becomes 10 to 111, one wider
    // than the card asked for.
    juce::Rectangle<int> outward (juce::Rectangle<float> r)
    {
        const auto left = (int)std::floor (r.getX());
        const auto top = (int)std::floor (r.getY());
        return {left, top, (int)std::ceil (r.getRight()) - left, (int)std::ceil (r.getBottom()) - top};
    }
} // namespace

juce::Rectangle<int> placeCard (const Placement& p)
{
    const auto cw = (float)p.size.x;
    const auto ch = (float)p.size.y;
    const auto& t = p.target;
    const auto area = p.area.toFloat();

    const auto m = juce::jmin (p.margin, area.getWidth() / 4.0f, area.getHeight() / 4.0f);
    const juce::Rectangle<float> inner (area.getX() + m, area.getY() + m, juce::jmax (0.0f, area.getWidth() - 2.0f * m),
                                        juce::jmax (0.0f, area.getHeight() - 2.0f * m));
    const auto x0 = inner.getX(), y0 = inner.getY(), x1 = inner.getRight(), y1 = inner.getBottom();
    // Never less than x0, so a card wider than the space starts at its left edge and runs over on
    // the right.
    const auto maxX = juce::jmax (x1 - cw, x0);
    const auto maxY = juce::jmax (y1 - ch, y0);
    const auto clampX = [&] (float x) { return x < x0 ? x0 : juce::jmin (maxX, x); };
    const auto clampY = [&] (float y) { return y < y0 ? y0 : juce::jmin (maxY, y); };

    const auto aboveCost = p.preferBelow ? 0.03f : 0.0f;
    const auto belowCost = p.preferBelow ? 0.0f : 0.03f;
    const auto centredX = t.getX() + t.getWidth() / 2.0f - cw / 2.0f;
    const auto centredY = t.getY() + t.getHeight() / 2.0f - ch / 2.0f;
    // Compares the places before clamping, so an aligned card pays even when clamping brings it to
    // the same spot as the centred one.
    const auto offCentre = [] (float wanted, float centred) { return wanted != centred ? offCentreCost : 0.0f; };

    const auto aboveY = t.getY() - gap - ch;
    const auto belowY = t.getBottom() + gap;
    const auto rightX = t.getRight() + gap;
    const auto leftX = t.getX() - gap - cw;

    const auto card = [cw, ch] (float x, float y) { return juce::Rectangle<float> (x, y, cw, ch); };

    struct Base
    {
        Candidate candidate;
        Side side;
    };

    // Only the coordinate along the target's edge is clamped. The one leading away from it is left
    // alone, so a side without room is rejected at the margin later instead of sliding over the
    // target.
    const Base bases[] = {
        {{card (clampX (centredX), aboveY), aboveCost}, Side::above},
        {{card (clampX (centredX), belowY), belowCost}, Side::below},
        {{card (clampX (t.getX()), aboveY), aboveCost + offCentre (t.getX(), centredX)}, Side::above},
        {{card (clampX (t.getX()), belowY), belowCost + offCentre (t.getX(), centredX)}, Side::below},
        {{card (clampX (t.getRight() - cw), aboveY), aboveCost + offCentre (t.getRight() - cw, centredX)}, Side::above},
        {{card (clampX (t.getRight() - cw), belowY), belowCost + offCentre (t.getRight() - cw, centredX)}, Side::below},
        {{card (rightX, clampY (centredY)), 0.05f}, Side::right},
        {{card (leftX, clampY (centredY)), 0.06f}, Side::left},
        {{card (rightX, clampY (t.getY())), 0.05f + offCentre (t.getY(), centredY)}, Side::right},
        {{card (leftX, clampY (t.getY())), 0.06f + offCentre (t.getY(), centredY)}, Side::left},
        {{card (rightX, clampY (t.getBottom() - ch)), 0.05f + offCentre (t.getBottom() - ch, centredY)}, Side::right},
        {{card (leftX, clampY (t.getBottom() - ch)), 0.06f + offCentre (t.getBottom() - ch, centredY)}, Side::left},
    };

    std::vector<Candidate> candidates;

    for (const auto& base : bases)
        candidates.push_back (base.candidate);

    // The box grows over each heavy area the card hits, and the card moves past it once. With a
    // target at y = 300 and a card 60 high, above means 300 - 8 - 60 = 232; an area from 200 to
    // 260 sends it to 200 - 8 - 60 = 132. Areas met only there add cost but cause no second hop.
    for (const auto& base : bases)
    {
        std::optional<juce::Rectangle<float>> box;

        for (const auto& avoid : p.avoids)
            if (avoid.weight >= minHopWeight && hasArea (avoid.rect) && overlaps (avoid.rect, base.candidate.rect))
                box = box ? box->getUnion (avoid.rect) : avoid.rect;

        if (!box)
            continue;

        auto hop = base.candidate.rect;

        switch (base.side)
        {
        case Side::above:
            hop.setY (box->getY() - gap - ch);
            break;
        case Side::below:
            hop.setY (box->getBottom() + gap);
            break;
        case Side::right:
            hop.setX (box->getRight() + gap);
            break;
        case Side::left:
            hop.setX (box->getX() - gap - cw);
            break;
        }

        candidates.push_back ({hop, base.candidate.cost + hopCost});
    }

    if (p.pane)
    {
        const auto a = p.pane->getPosition() + juce::Point<float> (gap, gap);
        const auto b = a + juce::Point<float> (juce::jmax (p.pane->getWidth() - 2.0f * gap, 0.0f) - cw,
                                               juce::jmax (p.pane->getHeight() - 2.0f * gap, 0.0f) - ch);

        for (const auto corner : {a, juce::Point<float> (b.x, a.y), juce::Point<float> (a.x, b.y), b})
            candidates.push_back ({card (clampX (corner.x), clampY (corner.y)), paneCornerCost});
    }

    const auto cardArea = juce::jmax (1.0f, cw * ch);
    std::optional<Candidate> best;

    for (const auto& c : candidates)
    {
        // A target without area cannot be covered, so only the margin rejects a place then.
        if (!inner.contains (c.rect) || (hasArea (t) && overlaps (c.rect, t)))
            continue;

        auto cost = c.cost;

        for (const auto& avoid : p.avoids)
        {
            const auto avoidArea = avoid.rect.getWidth() * avoid.rect.getHeight();
            // Dividing by the smaller area makes a card wholly inside a large area cost as much as
            // one hiding a small area. With weight 2 and 2500 of a 5000 area under a 20000 card,
            // this adds 2 * 2500 / 5000 = 1.
            cost +=
                avoid.weight * overlapArea (c.rect, avoid.rect) / juce::jmax (1.0f, juce::jmin (avoidArea, cardArea));
        }

        // The normal gap is free; each 5 pixels beyond it add 0.01.
        cost += juce::jmax (0.0f, distanceBetween (c.rect, t) - gap) / 500.0f;

        // A later candidate must win clearly, so on a tie the order of the list decides and tiny
        // rounding differences do not.
        if (!best || cost < best->cost - 0.0001f)
            best = Candidate{c.rect, cost};
    }

    if (best)
        return outward (best->rect);

    // The roomier side wins, below on a tie; preferBelow plays no part here.
    const auto roomAbove = t.getY() - y0;
    const auto roomBelow = y1 - t.getBottom();
    const auto y = clampY (roomAbove <= roomBelow ? belowY : aboveY);
    return outward (card (clampX (centredX), y));
}
} // namespace brenn5::ui::detail
