#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tamsic
{
namespace detail
{
    // The maker mark as embedded PNG bytes (394 x 96 pixels).
    extern const char* const logoPngData;
    extern const int logoPngDataSize;

    // The maker mark and its halvings for drawing it small on the software renderer: level 0 is
    // the mark, each further level half the size of the one before, down to a level under 4
    // pixels high or 8 levels. Built once, on first use; the images are never changed.
    struct LogoLevels
    {
        static constexpr int maxLevels = 8;

        std::array<juce::Image, maxLevels> images;
        int count = 0;

        // The levels of an image: each pixel of a level is the rounded mean of the (up to) four
        // premultiplied pixels it covers, pixels past the image's edges counting as transparent.
        static LogoLevels of (const juce::Image&);
        // The levels of the maker mark.
        static const LogoLevels& get();
    };
} // namespace detail

// The maker mark, decoded once on first use into a software ARGB image kept for the process.
// Message thread (or any one thread at a time).
const juce::Image& logo();

} // namespace tamsic
