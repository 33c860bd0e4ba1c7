/*
 * Works out the ink for words and marks on an accent-lit surface. Both methods take hue and
 * saturation from the accent and weaken the saturation; updateRestValue then searches for a bright
 * enough value, which updateInk uses for the resting state and to choose the hover saturation.
 */
#include "family/Theme.h"

#include <cmath>

namespace tamsic::family
{

namespace
{
    struct HueSaturation
    {
        float hue = 0.0f, saturation = 0.0f;
    };

    // Hue in turns and saturation from the 8-bit components alone; brightness and alpha are ignored.
    HueSaturation hueSaturationOf (juce::Colour colour)
    {
        const float r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();
        const auto hi = juce::jmax (r, g, b), lo = juce::jmin (r, g, b);
        if (hi <= 0.0f)
            return {};

        const auto saturation = (hi - lo) / hi;
        // Greys leave here, so span is never zero below.
        if (hi == lo || saturation <= 0.0f)
            return {};

        const auto span = hi - lo;
        float sixths = 0.0f;
        // For 0xff7ed4e6 blue is highest: 4 + (126 - 212) / 104 is about 3.17 sixths, a hue near
        // 0.53.
        if (hi == r)
            sixths = (g - b) / span;
        else if (hi == g)
            sixths = 2.0f + (b - r) / span;
        else
            sixths = 4.0f + (r - g) / span;

        auto hue = sixths / 6.0f;
        if (hue < 0.0f)
            hue += 1.0f;
        // Adding 1 to a tiny negative hue can round to exactly 1.
        if (hue >= 1.0f)
            hue -= 1.0f;
        return {hue, saturation};
    }

    float linear (juce::uint8 component)
    {
        const auto x = component / 255.0f;
        return x <= 0.04045f ? x / 12.92f : std::pow ((x + 0.055f) / 1.055f, 2.4f);
    }

    float relativeLuminance (juce::Colour c)
    {
        return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
    }

    juce::Colour opaque (float hue, float saturation, float brightness)
    {
        return juce::Colour (hue, juce::jlimit (0.0f, 1.0f, saturation), juce::jlimit (0.0f, 1.0f, brightness), 1.0f);
    }
} // namespace

float Theme::updateRestValue() const
{
    auto value = shape[inkRestStart];
    if (value >= 1.0f)
        return value;

    const auto [hue, saturation] = hueSaturationOf (accentColour);
    const auto reduced = (1.0f - shape[inkDesaturation]) * saturation;
    // Each try is measured on the 8-bit colour that would really be drawn.
    while (value < 1.0f)
    {
        if (relativeLuminance (opaque (hue, reduced, value)) >= shape[inkMinLuminance])
            return value;
        value += 0.01f;
    }
    return 1.0f;
}

juce::Colour Theme::updateInk (bool hovered, bool pressed) const
{
    const auto [hue, saturation] = hueSaturationOf (accentColour);
    const auto reduced = (1.0f - shape[inkDesaturation]) * saturation;
    if (pressed)
        return opaque (hue, reduced, shape[inkPressedValue]);

    const auto rest = updateRestValue();
    // If rest is already at full brightness, hover cannot get brighter, so it loses twice the
    // desaturation instead: by default 0.76 of the accent's saturation rather than 0.88.
    if (hovered)
        return opaque (hue, rest < 1.0f ? reduced : (1.0f - 2.0f * shape[inkDesaturation]) * saturation, 1.0f);
    return opaque (hue, reduced, rest);
}

} // namespace tamsic::family
