/*
 * Computes the editor's rectangles from its width alone. The pane window is cut from the bottom
 * up, first the strip and then the spectrum above it, and the drawer and inspect card hang from
 * the spectrum's lower edge. A change to the strip therefore moves the panes and both floating
 * cards.
 */
#include "editor/EditorLayout.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    constexpr float maxCardScale = 1.35f;
    // The analyzer's label column, which the drawer keeps clear of, and the drawer's distance from
    // the pane's corner, in pixels.
    constexpr float labelColumn = 34.0f;
    constexpr int drawerGapX = 8, drawerGapY = 12;
    constexpr int cardInsetX = 16, cardRise = 216, cardHeight = 200;
    constexpr int drawerDesignWidth = 500, drawerDesignHeight = 172, cardDesignWidth = 330;
} // namespace

EditorLayout EditorLayout::of (int width)
{
    EditorLayout l;
    l.s = float (width) / float (designWidth);
    l.d = juce::jlimit (1.0f, maxCardScale, l.s);
    const auto s = l.s;
    const auto scaled = [s] (float v) { return juce::roundToInt (v * s); };

    const auto inner = paneWindow.reduced (6, 5);
    const auto stripTop = inner.getBottom() - stripHeight;
    l.strip = {scaled ((float)inner.getX()), scaled ((float)stripTop), scaled ((float)inner.getWidth()),
               scaled ((float)stripHeight)};
    // The spectrum takes the rest above the strip, so the two meet on one pixel row.
    const auto top = scaled ((float)inner.getY());
    // At width 1100 the strip is 22, 441, 1056 x 58 and the spectrum 22, 69, 1056 x 372. The lower
    // bound keeps the height from going negative.
    l.analyzer = {l.strip.getX(), top, l.strip.getWidth(), juce::jmax (0, l.strip.getY() - top)};

    const auto& a = l.analyzer;
    const auto drawerW = juce::roundToInt ((float)drawerDesignWidth * l.d);
    const auto drawerH = juce::roundToInt ((float)drawerDesignHeight * l.d);
    // The label column grows with s but stays at least 34 pixels wide, as d does not shrink
    // either.
    const auto clear = labelColumn * juce::jmax (1.0f, s);
    l.drawer = {a.getX() + (int)std::floor (juce::jmax (0.0f, (float)a.getWidth() - clear)) - drawerW - drawerGapX,
                a.getBottom() - drawerH - drawerGapY, drawerW, drawerH};
    // Inset, rise and height are plain pixels, so only the width follows d.
    l.inspectCard = {a.getX() + cardInsetX, a.getBottom() - cardRise, juce::roundToInt ((float)cardDesignWidth * l.d),
                     cardHeight};

    // The width is fixed at 1, since a scaled one would round to 0 at small sizes.
    l.hairline = {scaled ((float)utilityHairline.getX()), scaled ((float)utilityHairline.getY()), 1,
                  scaled ((float)utilityHairline.getHeight())};

    return l;
}

juce::Rectangle<int> EditorLayout::captionBox (float centreX, float fontHeight) const
{
    // fontHeight is already in pixels and is not scaled again. The box is two font heights tall
    // and starts one above the caption line, so centred text straddles it.
    return {juce::roundToInt (centreX * s - captionWidth / 2.0f * s), juce::roundToInt (captionY * s - fontHeight),
            juce::roundToInt (captionWidth * s), juce::roundToInt (2.0f * fontHeight)};
}
} // namespace wispel::ui
