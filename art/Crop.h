#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tamsic::family::art
{

// Master scales: index 0 is drawn twice the design grid, index 1 3.6 times.
inline constexpr int masterScaleCount = 2;
inline constexpr std::array<const char*, masterScaleCount> masterTag{"x2", "x36"};
inline constexpr std::array<double, masterScaleCount> masterScale{2.0, 3.6};

// Where an overlay or light mask sits inside the backdrop master, in pixels of each master scale.
struct Crop
{
    juce::Rectangle<int> x2, x36;

    const juce::Rectangle<int>& at (int scaleIndex) const noexcept { return scaleIndex == 0 ? x2 : x36; }
};

} // namespace tamsic::family::art
