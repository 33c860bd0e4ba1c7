#pragma once

#include <juce_graphics/juce_graphics.h>

namespace wispel::ui
{
// Where the editor puts its parts at a given width: the 1100 x 680 design grid scaled by
// s = width / 1100, each coordinate rounded on its own. Floating cards (drawer, inspect card)
// scale by d = s limited to 1 ... 1.35, so they never shrink below their design size. Pure, so
// tests check rectangles without a window; resized applies it and paint reads it.
struct EditorLayout
{
    static constexpr int designWidth = 1100;
    static constexpr int designHeight = 680;

    // The design rectangle the spectrum pane and the ess strip are cut from, inset by 6 x 5 units.
    static inline const juce::Rectangle<int> paneWindow{16, 64, 1068, 440};
    static constexpr int stripHeight = 58;
    static inline const juce::Rectangle<int> utilityHairline{980, 548, 1, 92};
    static constexpr float captionY = 532.0f;
    static constexpr float captionWidth = 300.0f;
    static constexpr float styleCaptionX = 400.0f;
    static constexpr float listenCaptionX = 743.0f;
    static constexpr float captionSize = 13.0f;

    static EditorLayout of (int width);

    // The box of a caption centred at (centreX, 532) in design units, for a font of that height.
    juce::Rectangle<int> captionBox (float centreX, float fontHeight) const;

    float s = 1.0f;
    float d = 1.0f;
    juce::Rectangle<int> analyzer, strip;
    juce::Rectangle<int> drawer, inspectCard;
    juce::Rectangle<int> hairline;
};
} // namespace wispel::ui
