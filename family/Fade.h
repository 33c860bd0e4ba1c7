#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tamsic::family
{
// The colour with its alpha multiplied by `alpha`, rounded and kept within a byte: how family
// widgets dim their inks when disabled.
inline juce::Colour faded (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::uint8 (juce::jlimit (0, 255, juce::roundToInt (c.getAlpha() * alpha))));
}
} // namespace tamsic::family
