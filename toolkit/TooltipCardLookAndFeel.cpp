/*
 * Sizes, places and paints tooltip cards. JUCE asks for a card's bounds before painting it, so the
 * face tint is resolved in that step and painting only reads it. The balanced text width is kept
 * for one text at a time and shared by both steps; a new style drops it together with the tint.
 * The position itself comes from detail::placeCard, which is given a target, weighted areas to
 * avoid and a preferred side.
 */
#include "toolkit/TooltipCardLookAndFeel.h"

#include "toolkit/TipLayout.h"

#include <cmath>

namespace brenn5::ui
{
namespace
{
    constexpr float paddingX = 12.0f;
    constexpr float paddingY = 8.0f;
    constexpr int mouseBoxHalf = 26;
    constexpr int mouseAvoidHalf = 70;
    constexpr float mouseAvoidWeight = 2.5f;
    constexpr float stripWeight = 4.0f;
    constexpr float maxTintSaturation = 0.45f;
} // namespace

juce::Rectangle<int> TooltipCardLookAndFeel::getTooltipBounds (const juce::String& tip, juce::Point<int> position,
                                                               juce::Rectangle<int> area)
{
    // An empty answer leaves resolvedTint unset, so the next placement asks again; a colour once
    // found stays until setStyle.
    if (style.tintFromFace && !resolvedTint && tintSource != nullptr)
        resolvedTint = tintSource();

    measure (tip);
    const auto layout = detail::makeTooltipLayout (tip, cachedWidth, style);

    detail::Placement placement;
    placement.size = {(int)std::ceil (layout.getWidth() + 2.0f * paddingX),
                      (int)std::ceil (layout.getHeight() + 2.0f * paddingY)};
    placement.area = area;
    placement.margin = style.margin;

    const auto anchor = anchorFinder != nullptr ? anchorFinder (tip, position) : std::nullopt;

    if (avoidFinder != nullptr)
        placement.avoids = avoidFinder (anchor ? anchor->bounds : juce::Rectangle<int>());

    const juce::Rectangle<float> mouseBox ((float)(position.x - mouseBoxHalf), (float)(position.y - mouseBoxHalf),
                                           2.0f * mouseBoxHalf, 2.0f * mouseBoxHalf);

    if (!anchor)
    {
        placement.target = mouseBox;
        // A mouse in the upper half of the area prefers a card below it, otherwise one above.
        placement.preferBelow = position.y < area.getY() + area.getHeight() / 2;
        return detail::placeCard (placement);
    }

    const auto b = anchor->bounds.toFloat();
    const auto areaSize = (float)area.getWidth() * (float)area.getHeight();
    // Both limits must hold. In a 400 x 300 area they are a height of 135 and 14400 square pixels,
    // so a 100 x 140 region passes on area but still counts as a large pane.
    const auto small =
        b.getHeight() <= 0.45f * (float)area.getHeight() && b.getWidth() * b.getHeight() <= 0.12f * areaSize;

    if (anchor->isControl || small)
    {
        placement.target = b;

        if (anchor->gap > 0.0f)
        {
            // A slider at y 100 with a gap of 20 reserves y 80 to 100, and the same height under
            // its bottom edge.
            placement.avoids.push_back ({{b.getX(), b.getY() - anchor->gap, b.getWidth(), anchor->gap}, stripWeight});
            placement.avoids.push_back ({{b.getX(), b.getBottom(), b.getWidth(), anchor->gap}, stripWeight});
        }
    }
    else
    {
        // A large pane: the card goes around the mouse, inside the pane.
        placement.target = mouseBox;
        placement.preferBelow = b.getY() + b.getHeight() * 0.5f > (float)position.y;
        placement.pane = b;
        placement.avoids.push_back ({{(float)(position.x - mouseAvoidHalf), (float)(position.y - mouseAvoidHalf),
                                      2.0f * mouseAvoidHalf, 2.0f * mouseAvoidHalf},
                                     mouseAvoidWeight});
    }

    return detail::placeCard (placement);
}

void TooltipCardLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& tip, int width, int height)
{
    const auto painted = paintedStyle();
    const auto r = painted.cornerRadius;
    const auto w = (float)width, h = (float)height;

    g.setColour (painted.shadowColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, r + 1.0f);

    g.setColour (painted.cardColour);
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), r);

    g.setColour (painted.borderColour);
    // A one-pixel stroke centred on 1.5 covers exactly the pixels from 1 to 2, which keeps the
    // edge sharp.
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), r, 1.0f);

    measure (tip);
    detail::makeTooltipLayout (tip, cachedWidth, painted)
        .draw (g, {11.0f, 8.0f, juce::jmax (0.0f, w - 22.0f), juce::jmax (0.0f, h - 16.0f)});
}

void TooltipCardLookAndFeel::setStyle (const TooltipStyle& newStyle)
{
    style = newStyle;
    // The width depends on the fonts of the style, so it must be measured again even for the same
    // text.
    cachedText = {};
    cachedWidth = 0.0f;
    resolvedTint.reset();
}

void TooltipCardLookAndFeel::measure (const juce::String& tip)
{
    // The balanced width lays the text out several times: once per distinct text.
    if (tip == cachedText && cachedWidth > 0.0f)
        return;

    cachedText = tip;
    cachedWidth = detail::fitTextWidth (tip, style);
}

TooltipStyle TooltipCardLookAndFeel::paintedStyle() const
{
    auto painted = style;

    if (style.tintFromFace && resolvedTint)
    {
        // Only hue and capped saturation come from the face; the brightness is fixed, so a bright
        // face still gives a dark card. A saturation of 0.8 becomes 0.45 for the card and 0.27 for
        // the border.
        const auto hue = resolvedTint->getHue();
        const auto saturation = juce::jmin (resolvedTint->getSaturation(), maxTintSaturation);
        painted.cardColour = juce::Colour::fromHSV (hue, saturation, 0.075f, 1.0f);
        painted.borderColour = juce::Colour::fromHSV (hue, 0.6f * saturation, 0.25f, 1.0f);
    }

    return painted;
}
} // namespace brenn5::ui
