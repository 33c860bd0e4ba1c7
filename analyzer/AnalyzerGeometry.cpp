/*
 * Fits the plot into the pane beside the label column and above the label row, then maps frequency
 * and level into it, logarithmic across and linear in dB downward.
 */
#include "analyzer/AnalyzerGeometry.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    constexpr float designWidth = 1100.0f;
    constexpr float scaleRowHeight = 18.0f;
} // namespace

AnalyzerGeometry AnalyzerGeometry::of (const juce::Component& pane)
{
    const auto* parent = pane.getParentComponent();
    return of ((float)pane.getWidth(), (float)pane.getHeight(),
               parent != nullptr ? (float)parent->getWidth() : designWidth);
}

AnalyzerGeometry AnalyzerGeometry::of (float width, float height, float editorWidth)
{
    AnalyzerGeometry g;
    // labelColumn() below multiplies by s, so s is set first: a 2200 wide editor gives 2 and a 68
    // wide column.
    g.s = std::max (1.0f, editorWidth / designWidth);
    g.pw = std::max (width - g.labelColumn(), 0.0f);
    g.ph = std::max (height - scaleRowHeight, 0.0f);
    return g;
}

float AnalyzerGeometry::xOf (double hz) const noexcept
{
    const auto t = (float)std::log (hz / (double)lowestHz) / logSpan;
    return pw * juce::jlimit (0.0f, 1.0f, std::isfinite (t) ? t : 0.0f);
}

float AnalyzerGeometry::yOf (float db) const noexcept
{
    if (!(db >= floorDb)) // a level that is not finite reads as the floor
        return ph;
    // 6 dB lands at 0, -42 dB at half of ph.
    return ph * (1.0f - (std::min (db, topDb) - floorDb) / (topDb - floorDb));
}
} // namespace wispel::ui
