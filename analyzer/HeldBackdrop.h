#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace wispel::ui
{
// Shows the editor's backdrop under a pane and keeps the pane's still layers (the backdrop with
// whatever the pane draws over it that seldom changes) as one cached image, so a pane repainted
// every frame draws only what moves. The cache is used only while the pane sits on whole physical
// pixels, and kept only when the painter said all its art was ready. Message thread.
class HeldBackdrop
{
public:
    // Paints the editor's backdrop in the editor's coordinates; true when all its art was ready.
    using Painter = std::function<bool (juce::Graphics&)>;
    using StillLayers = std::function<void (juce::Graphics&)>;

    // Drops the cache; the owner is opaque exactly while a painter is held.
    void hold (juce::Component& owner, Painter newPainter);

    // Paints the backdrop and the still layers (in the owner's coordinates) into g, from the cache
    // when its key (bounds, parent size, scale, renderer and extras) still matches.
    void draw (juce::Component& owner, juce::Graphics& g, const std::vector<float>& extras,
               const StillLayers& stillLayers);

    Painter painter;
    juce::Image image;
    bool imageSoftware = false;
    juce::Rectangle<int> keyBounds;
    juce::Point<int> keyParentSize;
    float keyScale = 0.0f;
    std::vector<float> keyExtras;
    bool keySoftware = false;
    bool valid = false;
    // The last cache built held a backdrop that was not final; paints go straight through until one is.
    bool provisional = false;
};
} // namespace wispel::ui
