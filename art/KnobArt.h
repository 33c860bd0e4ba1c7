#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace tamsic::family::art
{

// One knob size of an art set, as its contract describes the three masters (static body, cap cells
// and light cells) at both master scales.
struct KnobArt
{
    // The sheet layout at one master scale; frame f's cell sits at
    // ((f mod cols) * cellW, (f div cols) * cellH) in both the cap and the light sheet.
    struct Grid
    {
        int size = 0;
        int cellW = 0, cellH = 0;
        int cols = 1;
        // Per frame, the top-left of its cap cell inside the body, in master pixels.
        std::vector<juce::Point<int>> at;
    };

    int px = 0;
    int frames = 0;
    float frame = 0.0f;
    juce::String body, cap, light;
    std::array<Grid, 2> masters;
    juce::Point<float> centre{0.5f, 0.5f};
    float radius = 1.0f / 3.0f;
    juce::Colour mean{0xff181a1e};
    juce::String dimBody, dimCap;
};

} // namespace tamsic::family::art
