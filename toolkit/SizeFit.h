#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace brenn5::ui
{
// The pure parts of keeping an editor's size: what the constrainer allows, which display's
// usable area the editor has, and the largest allowed size that fits it.
namespace sizeNotice
{
    inline constexpr const char* fitted = "Window fitted to this display";
    inline constexpr const char* minimumTooLarge = "Minimum window size exceeds this display";
    inline constexpr const char* hostAdjusted = "Host adjusted the window size";
    inline constexpr const char* hostKept = "Host kept the current window size";
} // namespace sizeNotice

struct SizeFit
{
    juce::Point<int> target;
    // Empty when the target is the size being fitted.
    juce::String notice;
};

// The nearest size an editor's constrainer accepts, at least 1 x 1. `current` is the editor's
// bounds (the constrainer sees them as the previous bounds); no constrainer allows any size.
juce::Point<int> clampSize (juce::Point<int> size, juce::ComponentBoundsConstrainer* constrainer,
                            juce::Rectangle<int> current);

// Fits `size` into `space` through `clamp` (the editor's clampSize): the clamped size when it
// fits, else the clamped smaller of both, else the largest scaled size that fits.
SizeFit fitSize (juce::Point<int> size, juce::Point<int> space,
                 const std::function<juce::Point<int> (juce::Point<int>)>& clamp);

struct DisplayArea
{
    juce::Rectangle<int> total, user;
};

// The usable area, in screen coordinates, of the display that shows most of `screenBounds`
// (the later display on equal overlaps), kept clear of the display's edges; empty without
// displays.
std::optional<juce::Rectangle<int>> usableArea (juce::Rectangle<int> screenBounds,
                                                const std::vector<DisplayArea>& displays);
} // namespace brenn5::ui
