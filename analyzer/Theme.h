#pragma once

#include <juce_graphics/juce_graphics.h>

// The product's accent and the colours derived from it, beside the glass look's neutral palette.
// Constant for the life of the process and ready before any component exists; `light` is defined
// first because the derived colours are computed from it during the same initialisation.
namespace wispel::theme
{
inline const juce::Colour light{0xff7ed4e6};
inline const juce::Colour lightHigh = light.withSaturation (0.1f).withMultipliedBrightness (1.25f);
inline const juce::Colour inSpectrum{0xff5a6570};
inline const juce::Colour outSpectrum = lightHigh;
inline const juce::Colour removedFill = light;
inline const juce::Colour ridePaint = light.withMultipliedBrightness (0.95f);
inline const juce::Colour paneHairline = light.withAlpha ((juce::uint8)0x6b);
inline const juce::Colour paneWash = light.withAlpha ((juce::uint8)0x0b);
inline const juce::Colour legibleFaint{0xff6a7481};
inline const juce::Colour gridLine{0xff1a2027};
inline const juce::Colour gridZero{0xff232b34};
} // namespace wispel::theme

namespace wispel::ui
{
// The name the product's art set is registered under; its backdrop deck is painted from it.
inline const juce::String deckSet{"wispel"};
} // namespace wispel::ui
