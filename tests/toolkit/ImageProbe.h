#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace toolkit_test
{
// Text, hairlines and a box whose colour changes, with a count of its paints and the clip of the
// last: what a cached image must keep sharp and draw again where it changed.
struct ImageProbe : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        clip = g.getClipBounds();
        g.setColour (juce::Colour (0xff20262e));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 6.0f);
        g.setColour (juce::Colours::white);
        g.setFont (13.0f);
        g.drawText (text, 8, 4, getWidth() - 16, 18, juce::Justification::centredLeft);
        for (int x = 8; x < getWidth() - 8; x += 7)
            g.drawVerticalLine (x, 26.0f, 34.0f);
        g.setColour (boxColour);
        g.fillRect (box);
    }

    juce::String text = "Sharp 0123";
    juce::Colour boxColour = juce::Colours::black;
    const juce::Rectangle<int> box{21, 38, 33, 17};
    int paints = 0;
    juce::Rectangle<int> clip;
};
} // namespace toolkit_test
