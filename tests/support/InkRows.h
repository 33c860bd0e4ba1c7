#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace testing_support
{
// The first and last rows of an image that hold light ink (pixels brighter than 0.6, such as text
// on a dark field), or -1 for both when there are none.
inline std::pair<int, int> lightInkRows (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                first = first < 0 ? y : first;
                last = y;
            }
    return {first, last};
}
} // namespace testing_support
