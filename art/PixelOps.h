#pragma once

#include "art/Curve.h"
#include "art/Glow.h"

#include <juce_graphics/juce_graphics.h>

namespace tamsic::family::art
{
// Small pixel operations the sprite and backdrop renderers share. All are re-entrant and work on
// images the caller owns, on premultiplied pixels.

// A new software image of at least 1 x 1 pixels, all bytes zero.
juce::Image softwareImage (juce::Image::PixelFormat format, int width, int height);

// The pixels of `src` under `r` as a new ARGB image (at least 1 x 1); reads beyond src repeat its
// edge, and RGB pixels become opaque.
juce::Image copyRect (const juce::Image& src, juce::Rectangle<int> r);

// Fills `dst` with `src` stretched over it, each pixel taken from the source pixel nearest to its
// centre: a quick stand-in while a properly resampled image of that size is on its way. Both
// images have the same pixel format (RGB or ARGB); nothing is drawn otherwise.
void stretchNearest (const juce::Image& src, juce::Image& dst);
// Writes the pixels of `out` inside `clip` with `in` stretched over `area` (both in out's pixels)
// the same way. The formats match (RGB or ARGB), or RGB goes onto ARGB as opaque pixels; nothing
// is written otherwise.
void stretchNearest (const juce::Image::BitmapData& in, juce::Image::BitmapData& out, juce::Rectangle<int> area,
                     juce::Rectangle<int> clip);

// Premultiplied source-over of the w x h cell of `src` at srcPos onto `dst` at dstPos. Only for
// 4-byte pixels; cell pixels outside either image are skipped.
void overCell (const juce::Image& src, juce::Point<int> srcPos, juce::Image& dst, juce::Point<int> dstPos, int w,
               int h);

// Adds the light of the w x h cell of a grey mask at maskPos, tinted by `glow`, onto `dst` at
// dstPos. The light is added in linear light; alpha never changes.
void addLight (const Curve& curve, const juce::Image& mask, juce::Point<int> maskPos, juce::Image& dst,
               juce::Point<int> dstPos, int w, int h, Glow glow);
} // namespace tamsic::family::art
