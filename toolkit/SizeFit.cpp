/*
 * Works out from plain rectangles and limits what size an editor can take on a display. usableArea
 * picks the display and trims its edges, while fitSize searches for a permitted size inside a
 * given space. fitSize knows the constrainer only through its clamp function, the job clampSize
 * does.
 */
#include "toolkit/SizeFit.h"

#include <cmath>

namespace brenn5::ui
{
namespace
{
    constexpr int sideInset = 16;
    constexpr int topBottomInset = 32;
    constexpr int scaleSteps = 1000000;
    // Limits wide enough that the constrainer never moves the editor to keep it on screen.
    constexpr int farOrigin = -268435456;
    constexpr int farExtent = 536870912;

    bool fits (juce::Point<int> size, juce::Point<int> space)
    {
        return size.x <= space.x && size.y <= space.y;
    }

    juce::Point<int> clampedToLimits (juce::Point<int> size, const juce::ComponentBoundsConstrainer& c)
    {
        return {juce::jlimit (juce::jmax (0, c.getMinimumWidth()), juce::jmax (0, c.getMaximumWidth()), size.x),
                juce::jlimit (juce::jmax (0, c.getMinimumHeight()), juce::jmax (0, c.getMaximumHeight()), size.y)};
    }
} // namespace

juce::Point<int> clampSize (juce::Point<int> size, juce::ComponentBoundsConstrainer* constrainer,
                            juce::Rectangle<int> current)
{
    if (constrainer != nullptr)
    {
        const auto limited = clampedToLimits (size, *constrainer);
        auto bounds = current.withSize (limited.x, limited.y);
        // The flags mark the bottom and right edges as the moving ones. checkBounds may alter the
        // size for an aspect ratio, so its result goes through the limits again.
        constrainer->checkBounds (bounds, current, {farOrigin, farOrigin, farExtent, farExtent}, false, false, true,
                                  true);
        size = clampedToLimits ({bounds.getWidth(), bounds.getHeight()}, *constrainer);
    }

    return {juce::jmax (1, size.x), juce::jmax (1, size.y)};
}

SizeFit fitSize (juce::Point<int> size, juce::Point<int> space,
                 const std::function<juce::Point<int> (juce::Point<int>)>& clamp)
{
    const auto c = clamp (size);
    auto target = c;

    if (!fits (c, space))
    {
        target = clamp ({juce::jmin (space.x, c.x), juce::jmin (space.y, c.y)});

        if (!fits (target, space))
        {
            target = clamp ({1, 1});

            // Bisects for the largest scale whose clamped size fits, with target holding the best
            // so far. For a c of 1000 x 500 the first mid, 500000, asks for 500 x 250; if that
            // fits, larger scales are tried. This relies on clamped sizes growing with the scale.
            for (int lo = 0, hi = scaleSteps; lo <= hi;)
            {
                const auto mid = lo + (hi - lo) / 2;
                // nearbyint rounds ties to even.
                const auto scaled = [mid] (int v) { return (int)std::nearbyint ((double)v * mid / scaleSteps); };
                const auto candidate = clamp ({scaled (c.x), scaled (c.y)});

                if (fits (candidate, space))
                {
                    target = candidate;
                    lo = mid + 1;
                }
                else
                {
                    hi = mid - 1;
                }
            }
        }
    }

    if (!fits (target, space))
        return {target, sizeNotice::minimumTooLarge};

    // A size that clamp alone changed, such as one below the minimum, also gets the fitted notice.
    return {target, target == size ? juce::String() : juce::String (sizeNotice::fitted)};
}

std::optional<juce::Rectangle<int>> usableArea (juce::Rectangle<int> screenBounds,
                                                const std::vector<DisplayArea>& displays)
{
    const DisplayArea* best = nullptr;
    // Starting below zero lets a display with no overlap be chosen, so a window off every screen
    // still gets an area.
    juce::int64 bestOverlap = -1;

    for (const auto& d : displays)
    {
        const auto overlap = d.total.getIntersection (screenBounds);
        const auto area = (juce::int64)overlap.getWidth() * overlap.getHeight();

        if (area >= bestOverlap)
        {
            best = &d;
            bestOverlap = area;
        }
    }

    if (best == nullptr)
        return {};

    // A user area of 1000 x 800 gives 968 x 736, and one 20 wide gives width 0 instead of -12.
    const auto& user = best->user;
    return juce::Rectangle<int> (user.getX() + sideInset, user.getY() + topBottomInset,
                                 juce::jmax (0, user.getWidth() - 2 * sideInset),
                                 juce::jmax (0, user.getHeight() - 2 * topBottomInset));
}
} // namespace brenn5::ui
