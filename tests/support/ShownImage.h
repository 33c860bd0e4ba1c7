#pragma once

#include "tests/support/SavePng.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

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

// Pixels of two images of one size that differ by more than `tolerance` levels on a channel, and
// the largest difference on any.
struct PixelDifference
{
    int pixels = 0;
    int worst = 0;
};

inline PixelDifference differenceOf (const juce::Image& a, const juce::Image& b, int tolerance)
{
    PixelDifference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            const auto apart =
                std::max ({std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                           std::abs (ca.getBlue() - cb.getBlue()), std::abs (ca.getAlpha() - cb.getAlpha())});
            d.worst = std::max (d.worst, apart);
            d.pixels += apart > tolerance ? 1 : 0;
        }
    }

    return d;
}

// Pixels that differ by more than the renderer's rounding where a clip edge cuts through a
// shape's smoothed edge (one or two levels).
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    constexpr int rounding = 2;
    return differenceOf (a, b, rounding).pixels;
}

// After a change, given what the component showed before it: the change shows in a fresh paint,
// and what the component shows is that fresh paint. Writes what it shows to <name>.png.
inline void expectShowsTheChange (juce::Component& component, const juce::Image& before, const juce::String& name)
{
    const auto shown = shownImage (component);
    const auto fresh = freshImage (component);
    savePng (shown, name + ".png");
    EXPECT_GT (differingPixels (fresh, before), 0) << name << ": the change shows";
    EXPECT_EQ (differingPixels (shown, fresh), 0) << name;
}
} // namespace testing_support
