#pragma once

#include "art/Glow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tamsic::family::art
{
// What a knob component holds to draw its frames from the art store: the sprite it drew last and
// its key, so that an unchanged frame is drawn again without asking the store, and a frame still
// rendering shows the previous one. Message thread.
class KnobSprite
{
public:
    // Queues the frame's rendering for a component that is not on screen yet; painting asks for
    // the art itself once it is.
    static void prepare (const juce::Component& comp, const juce::String& set, int px, int frame, Glow glow,
                         float scale, bool dim);

    // Draws the frame centred on `centre` (component coordinates) at design scale `scale` and
    // opacity `alpha`. `area` is the part of comp to repaint when a missing sprite arrives; until
    // then the previous frame, or a disc of the knob's mean colour, stands in.
    void draw (juce::Graphics& g, const juce::Component& comp, juce::Rectangle<int> area, const juce::String& set,
               int px, int frame, Glow glow, juce::Point<float> centre, float scale, float alpha, bool dim);

    juce::Image image;
    juce::String key;
};
} // namespace tamsic::family::art
