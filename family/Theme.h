#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tamsic::family
{

// The look of every family widget as a plain value: six colours, the art set that holds the knob
// art and twenty-four shaping values. A product fills one and hands each widget a copy when it is
// built; widgets keep their copy for life, so later changes to the product's theme never reach them.
struct Theme
{
    // Shaping values by index; the gaps (5, 12, 13, 15) are unused but keep the later indices put.
    enum Shape
    {
        knobGlowWhite = 0,
        knobGlowRest = 1,
        knobGlowHover = 2,
        knobGlowDrag = 3,
        deckLightGlow = 4,
        lampUpdateStrength = 6,
        lampKeep = 7,
        inkDesaturation = 8,
        inkRestStart = 9,
        inkPressedValue = 10,
        inkMinLuminance = 11,
        markKeyHoverMix = 14,
        unitTextMix = 16,
        disabledWordAlpha = 17,
        hoverLift = 18,
        pressedKeyLift = 19,
        hoverPitLift = 20,
        pressedPitLift = 21,
        presetSeatLift = 22,
        presetSeatPlateAlpha = 23,
        shapeCount = 24
    };

    juce::Colour accentColour{0xff7ed4e6};
    juce::Colour alertColour{0xffe8323c};
    juce::Colour textColour{0xffeef1f5};
    juce::Colour captionColour{0xffb4bbc6};
    juce::Colour dimColour{0xff7a828e};
    juce::Colour hairlineColour{0x14ffffff};
    juce::String setName{"family"};
    std::array<float, shapeCount> shape{0.25f, 0.7f,  0.91f, 1.54f, 0.92f, 0.0f, 2.2f,  0.12f,
                                        0.12f, 0.9f,  0.8f,  0.21f, 0.0f,  0.0f, 0.41f, 0.0f,
                                        0.2f,  0.74f, 1.85f, 0.35f, 1.7f,  0.6f, 2.0f,  0.055f};

    // The opaque ink for words and marks drawn on an accent-lit surface; pressed wins over hovered.
    juce::Colour updateInk (bool hovered, bool pressed) const;

    // The brightness of that ink at rest: the lowest brightness from shape[inkRestStart] up, in
    // steps of 0.01, whose relative luminance reaches shape[inkMinLuminance]; 1 when none below 1 does.
    float updateRestValue() const;
};

} // namespace tamsic::family
