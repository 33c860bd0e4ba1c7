#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wispel::ui
{
// Where the spectrum pane draws: a plot from its top-left corner, a dB label column to its right
// and a frequency label row below it. Shared by painting and band editing, so that a handle is
// grabbed where it is drawn. Pure function of the pane's size and its editor's width.
struct AnalyzerGeometry
{
    static constexpr float lowestHz = 24.0f;
    static constexpr float logSpan = 6.725434f; // ln (20000 / 24)
    static constexpr float floorDb = -90.0f;
    static constexpr float topDb = 6.0f;

    // The editor's width is the pane's parent's; without a parent the scale is 1.
    static AnalyzerGeometry of (const juce::Component& pane);
    static AnalyzerGeometry of (float width, float height, float editorWidth);

    float labelColumn() const noexcept { return 34.0f * s; }
    float xOf (double hz) const noexcept;
    float yOf (float db) const noexcept;
    // Display bin k of 240 sits at pw * k / 239.
    float binX (int k) const noexcept { return pw * (float)k / 239.0f; }

    float s = 1.0f;  // design scale, at least 1
    float pw = 0.0f; // plot width
    float ph = 0.0f; // plot height
};
} // namespace wispel::ui
