/*
 * Paints a round key cap into a square, transparent image, back to front: shadow, body, gloss,
 * edge lines, then a tinted light on the upper rim. The side function and the painter both derive
 * their geometry from the same diameter and padding helpers, so a caller can learn the sprite's
 * size without painting it. Nothing is kept between calls.
 */
#include "toolkit/glass/TactileCap.h"

#include "toolkit/glass/GlassPalette.h"

namespace brenn5::glass
{
namespace
{
    float capDiameter (int size) noexcept
    {
        // Sizes below 8, zero and negative ones included, are drawn as 8, which keeps the radii
        // used below positive.
        return (float)juce::jmax (size, 8);
    }

    float capPad (float s) noexcept
    {
        return std::ceil (0.3f * s);
    }

    void strokeArc (juce::Graphics& g, float c, float radius, float from, float to, float thickness)
    {
        if (radius <= 0.0f)
            return;

        juce::Path arc;
        arc.addCentredArc (c, c, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});
    }
} // namespace

int tactileCapSide (int size, float scale) noexcept
{
    const auto s = capDiameter (size);
    const auto total = s + 2.0f * capPad (s);
    // Rounds up so a fractional scale never cuts the last pixel: size 44 pads by 14 to 72, and
    // scale 1.5 gives 108. The floor of 1 keeps the image valid at a scale of zero.
    return juce::jmax (1, (int)std::ceil (scale * total));
}

juce::Image renderTactileCap (int size, juce::Colour key, float scale)
{
    const auto s = capDiameter (size);
    const auto pad = capPad (s);
    const auto total = s + 2.0f * pad;
    const auto n = tactileCapSide (size, scale);

    juce::Image image (juce::Image::ARGB, n, n, true, juce::NativeImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    // The centre comes from total, not n, because the transform above makes all later coordinates
    // logical ones.
    const auto c = total / 2.0f;
    const auto r = s / 2.0f;
    const auto black = juce::Colours::black, white = juce::Colours::white;

    {
        const auto shadowY = c + 0.11f * r;
        const auto r1 = r + 0.9f * pad;
        // Alpha reaches zero exactly at r1, the radius of the ellipse filled below, so the shadow
        // ends without a visible rim.
        juce::ColourGradient shadow (black.withAlpha ((juce::uint8)0x7a), c, shadowY,
                                     black.withAlpha ((juce::uint8)0x00), c + r1, shadowY, true);
        shadow.addColour (0.6, black.withAlpha ((juce::uint8)0x52));
        shadow.addColour (0.78, black.withAlpha ((juce::uint8)0x21));
        shadow.addColour (0.91, black.withAlpha ((juce::uint8)0x0a));
        g.setGradientFill (shadow);
        g.fillEllipse (c - r1, shadowY - r1, 2.0f * r1, 2.0f * r1);
    }

    const juce::Rectangle<float> capBounds (c - r, c - r, s, s);
    {
        juce::ColourGradient body (chipHi.brighter (0.1f), c, c - r, chip.darker (0.16f), c, c + r, false);
        body.addColour (0.52, chipHi.darker (0.03f));
        g.setGradientFill (body);
        g.fillEllipse (capBounds);
    }

    {
        // The circular clip must end with this block, or it would also trim the outlines drawn
        // next.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path circle;
        circle.addEllipse (capBounds);
        g.reduceClipRegion (circle);
        g.setGradientFill ({white.withAlpha ((juce::uint8)0x11), c, c - r, white.withAlpha ((juce::uint8)0x00), c,
                            c - r + 0.42f * s, false});
        g.fillRect (juce::Rectangle<float> (c - r, c - r, s, 0.42f * s));
    }

    g.setColour (black.withAlpha ((juce::uint8)0x1a));
    // Inset by half the stroke width, so the ring's outer side meets the cap's edge: radius 22
    // gives width 2.42 and inset 1.21.
    g.drawEllipse (capBounds.reduced (0.055f * r), juce::jmax (0.11f * r, 1.0f));

    g.setColour (line.withAlpha ((juce::uint8)0xf2));
    g.drawEllipse (capBounds.reduced (0.5f), 1.1f);

    constexpr auto pi = juce::MathConstants<float>::pi;
    g.setColour (black.withAlpha ((juce::uint8)0x57));
    // Centred on pi, which is six o'clock, so this arc darkens the lower edge.
    strokeArc (g, c, r - 0.8f, pi - 1.15f, pi + 1.15f, 1.2f);

    // Keeps the key's hue but little of its saturation. Brightness runs from 0.55 for a black key
    // to 0.95 for a full one, so the rim stays visible on dark keys.
    const auto tint = juce::Colour::fromHSV (key.getHue(), 0.16f * key.getSaturation(),
                                             juce::jlimit (0.0f, 1.0f, 0.55f + 0.4f * key.getBrightness()), 1.0f);
    struct RimArc
    {
        float halfAngle, thickness;
        juce::uint8 alpha;
    };
    // Wide and faint to narrow and bright, so the light gathers at twelve o'clock.
    constexpr RimArc rims[]{{1.45f, 1.6f, 0x1f}, {1.15f, 1.3f, 0x4c}, {0.8f, 1.0f, 0x99}};
    for (const auto& rim : rims)
    {
        g.setColour (tint.withAlpha (rim.alpha));
        strokeArc (g, c, r - 1.0f, -rim.halfAngle, rim.halfAngle, rim.thickness);
    }

    return image;
}
} // namespace brenn5::glass
