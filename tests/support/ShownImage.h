#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>

namespace testing_support
{
// What a component shows on screen: its parent painted over the component's bounds, as a
// window's paint does, which draws a component buffered to an image from that image. The parent
// must paint nothing there itself and hold nothing else there.
inline juce::Image shownImage (juce::Component& component)
{
    auto* parent = component.getParentComponent();
    jassert (parent != nullptr);
    return parent->createComponentSnapshot (component.getBounds(), true, 1.0f);
}

// What the component shows painted afresh from its state, as it would without an image.
inline juce::Image freshImage (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Pixels that differ by more than the renderer's rounding where a clip edge cuts through a
// shape's smoothed edge (one or two levels).
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    constexpr int rounding = 2;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto apart = std::max (
                {std::abs ((int)p.getRed() - (int)q.getRed()), std::abs ((int)p.getGreen() - (int)q.getGreen()),
                 std::abs ((int)p.getBlue() - (int)q.getBlue()), std::abs ((int)p.getAlpha() - (int)q.getAlpha())});
            count += apart > rounding ? 1 : 0;
        }
    return count;
}
} // namespace testing_support
