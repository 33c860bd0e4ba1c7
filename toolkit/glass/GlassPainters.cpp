/*
 * Builds the pill and the chip from stacked translucent layers over a gradient body. Each painter
 * works from the outside in: shadows or halo first, then the body, then highlights and shading
 * clipped to the body's outline, and finally the rim over their edges. The pressed state drops the
 * outer shadow and adds a dark band at the top, so the shape looks sunk instead of raised. Nothing
 * is kept between calls.
 */
#include "toolkit/glass/GlassPainters.h"

#include "toolkit/glass/GlassPalette.h"

namespace brenn5::glass
{
namespace
{
    // Both ends share one x, so the colour varies with y alone and cx has no visible effect.
    juce::ColourGradient vertical (float cx, float y0, float y1, juce::Colour top, juce::Colour bottom)
    {
        return {top, cx, y0, bottom, cx, y1, false};
    }

    juce::Path roundedPath (juce::Rectangle<float> r, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (r, juce::jmax (0.0f, corner));
        return p;
    }
} // namespace

void drawWetPill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, juce::Colour light, float radius,
                  bool down)
{
    // An empty rectangle would still leave a halo, shadows and a stroked point.
    if (r.isEmpty())
        return;

    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const auto bottom = y + h, cx = x + w / 2.0f;
    // Limiting the corner to half the height gives round ends at most: a height of 22.8 with a
    // radius of 12 uses 11.4.
    const auto c = juce::jmax (0.0f, juce::jmin (h / 2.0f, radius));

    if (!down)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x38));
        g.fillRoundedRectangle (clampedRect (x, y + 1.1f, w, h), c);
    }

    g.setColour (base.withAlpha ((juce::uint8)0x38));
    // The corner grows by the same 1.8 as the edges, which keeps the halo evenly wide around the
    // curve.
    g.fillRoundedRectangle (clampedRect (x - 1.8f, y - 1.8f, w + 3.6f, h + 3.6f), c + 1.8f);

    const auto body = roundedPath (clampedRect (x, y, w, h), c);
    g.setGradientFill (vertical (cx, y, bottom, down ? light.darker (0.08f) : light.brighter (0.18f),
                                 down ? base.darker (0.25f) : base.darker (0.15f)));
    g.fillPath (body);

    {
        // The bands below are plain rectangles, and this clip is what bends them to the rounded
        // ends. Its scope must close before the rim, which would otherwise be cut at the body's
        // edge.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (body);

        const auto white = juce::Colours::white;
        // The bands scale with the height: at 20 high the gloss covers the top 11, the sheen the
        // bottom 4.8 and the pressed shade the top 9.6.
        const auto glossH = juce::jmax (0.0f, 0.55f * h);
        auto gloss = vertical (cx, y, y + glossH, white.withAlpha ((juce::uint8) (down ? 0x2e : 0x6b)),
                               white.withAlpha ((juce::uint8)0x00));
        // The extra stop at 38 percent makes the gloss fade quickly at first and then slowly,
        // instead of evenly.
        gloss.addColour (0.38, white.withAlpha ((juce::uint8) (down ? 0x1a : 0x38)));
        g.setGradientFill (gloss);
        g.fillRect (clampedRect (x, y, w, glossH));

        const auto sheenH = juce::jmax (0.0f, 0.24f * h);
        g.setGradientFill (vertical (cx, bottom - sheenH, bottom, white.withAlpha ((juce::uint8)0x00),
                                     white.withAlpha ((juce::uint8)0x2e)));
        g.fillRect (clampedRect (x, bottom - sheenH, w, sheenH));

        g.setColour (base.darker (0.55f).withAlpha ((juce::uint8)0x73));
        g.fillRect (clampedRect (x, bottom - 1.4f, w, 1.4f));

        if (down)
        {
            // Drawn after the gloss, so it darkens the highlight as well as the body.
            const auto shade = base.darker (0.62f);
            const auto shadeH = juce::jmax (0.0f, 0.48f * h);
            auto inner =
                vertical (cx, y, y + shadeH, shade.withAlpha ((juce::uint8)0x6b), shade.withAlpha ((juce::uint8)0x00));
            inner.addColour (0.45, shade.withAlpha ((juce::uint8)0x29));
            g.setGradientFill (inner);
            g.fillRect (clampedRect (x, y, w, shadeH));
        }
    }

    g.setColour (light.brighter (0.35f).withAlpha ((juce::uint8) (down ? 0x4c : 0x99)));
    // Insetting by 0.9 keeps the 1.1 wide stroke inside the body, with its outer edge 0.35 from
    // the border; the corner shrinks by the same amount to stay parallel.
    g.drawRoundedRectangle (clampedRect (x + 0.9f, y + 0.9f, w - 1.8f, h - 1.8f), juce::jmax (0.0f, c - 0.9f), 1.1f);
}

void drawGlassChip (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted, bool down)
{
    if (r.isEmpty())
        return;

    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const auto bottom = y + h, cx = x + w / 2.0f;
    const auto c = juce::jmax (0.0f, juce::jmin (h / 2.0f, radius));
    const auto body = roundedPath (clampedRect (x, y, w, h), c);
    const auto black = juce::Colours::black, white = juce::Colours::white;

    // Two shadows, a denser one of the chip's own size and a fainter one slightly larger, give a
    // soft lower edge. A pressed chip has neither.
    if (!down)
    {
        g.setColour (black.withAlpha ((juce::uint8)0x42));
        g.fillRoundedRectangle (clampedRect (x, y + 1.1f, w, h), c);
        g.setColour (black.withAlpha ((juce::uint8)0x1a));
        g.fillRoundedRectangle (clampedRect (x - 0.6f, y + 1.4f, w + 1.2f, h + 1.2f), c + 0.6f);
    }

    // Pressing reverses the gradient's direction: the top becomes the darker end, whereas at rest
    // the lighter chipHi is at the top. The pressed look ignores highlighted.
    if (down)
        g.setGradientFill (vertical (cx, y, bottom, chip.darker (0.1f), chip.darker (0.02f)));
    else
        g.setGradientFill (
            vertical (cx, y, bottom, highlighted ? chipHi.brighter (0.07f) : chipHi, chip.darker (0.1f)));
    g.fillPath (body);

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (body);

        if (down)
        {
            const auto shadeH = juce::jmax (0.0f, 0.45f * h);
            auto shade =
                vertical (cx, y, y + shadeH, black.withAlpha ((juce::uint8)0x4c), black.withAlpha ((juce::uint8)0x00));
            shade.addColour (0.45, black.withAlpha ((juce::uint8)0x1f));
            g.setGradientFill (shade);
            g.fillRect (clampedRect (x, y, w, shadeH));

            g.setColour (white.withAlpha ((juce::uint8)0x0d));
            g.fillRect (clampedRect (x, bottom - 1.2f, w, 1.2f));
        }
        else
        {
            // Hover only strengthens the top edge line and the gloss here, in addition to the
            // lighter body colour chosen above.
            g.setColour (white.withAlpha ((juce::uint8) (highlighted ? 0x29 : 0x1c)));
            g.fillRect (clampedRect (x + 1.0f, y + 0.8f, w - 2.0f, 1.0f));

            const auto glossH = juce::jmax (0.0f, 0.38f * h);
            g.setGradientFill (vertical (cx, y, y + glossH, white.withAlpha ((juce::uint8) (highlighted ? 0x12 : 0x0d)),
                                         white.withAlpha ((juce::uint8)0x00)));
            g.fillRect (clampedRect (x, y, w, glossH));
        }
    }

    // The nearly opaque border comes after the clipped layers, so it covers the ends of their
    // bands.
    g.setColour (line.withAlpha ((juce::uint8)0xf2));
    g.drawRoundedRectangle (clampedRect (x + 0.4f, y + 0.4f, w - 0.8f, h - 0.8f), juce::jmax (0.0f, c - 0.4f), 1.0f);
}
} // namespace brenn5::glass
