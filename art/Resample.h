#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tamsic::family::art
{
// Separable Lanczos-3 resample of `src` into `dst`. Source space puts src's top-left pixel at
// srcPos, destination space puts dst's at dstPos, and destination space is source space scaled by
// (sx, sy). Only pixels of dst inside `area` are written; reads beyond src repeat its edge. Works
// on the stored premultiplied bytes, so colour never exceeds alpha. Large areas are split into
// row slices on up to eight threads, all joined before it returns. Does nothing on a null source,
// mismatched formats, an area missing dst, or pixels wider than 4 bytes.
void resample (const juce::Image& src, juce::Point<int> srcPos, juce::Image& dst, juce::Point<int> dstPos,
               juce::Rectangle<int> area, double sx, double sy);
} // namespace tamsic::family::art
