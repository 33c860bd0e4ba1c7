#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace brenn5::ui
{
// How tooltip cards look. The defaults are the toolkit's own; a product kit fills in its own
// colours, margin and font source.
struct TooltipStyle
{
    juce::Colour cardColour{0xff0f1115};
    juce::Colour borderColour{0xff2e343d};
    juce::Colour shadowColour{0x8c000000};
    juce::Colour titleColour{0xffeef1f4};
    juce::Colour bodyColour{0xffc5cbd3};
    juce::Colour smallColour{0xff9aa1ab};
    float cornerRadius = 4.0f;
    bool titleUpperCase = true;
    bool titleBold = true;
    float titleKerning = 0.08f;
    float titleHeight = 10.5f;
    float bodyHeight = 12.5f;
    float smallHeight = 11.5f;
    // Distance the card keeps from the face's edges.
    float margin = 6.0f;
    // Tint the card and its border with the face's mean colour.
    bool tintFromFace = true;
    // Empty: the toolkit's interface font.
    std::function<juce::Font (float height, bool bold)> font;
};
} // namespace brenn5::ui
