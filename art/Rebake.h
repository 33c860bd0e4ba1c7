#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tamsic::family::art
{
// Draws an editor's backdrop deck at the window's device size. While the window is being resized it
// stretches the deck it holds and holds the window's other art too, instead of rendering every
// passing size; once the size has held still for 200 ms it repaints, and only the size then reached
// is rendered. A deck it no longer waits for is dropped before its render starts. Message thread.
class Rebake : public juce::Timer
{
public:
    explicit Rebake (juce::Component& owner);
    ~Rebake() override;

    // Renders the deck for `area` at the owner's device scale in the background: at once for the
    // first deck, else once this size has held still.
    void prepare (const juce::String& set, juce::Rectangle<int> area);
    // Draws the deck over `area`, the owner's local bounds.
    void drawDeck (juce::Graphics& g, const juce::String& set, juce::Rectangle<int> area);
    void timerCallback() override;

    juce::Component& owner;
    const int delay = 200;
    juce::uint32 changedAt = 0; // millisecond counter of the last accepted size change; 0 after the pause
    juce::Point<int> shown;     // device size of `image`
    juce::Point<int> pending;   // device size still rendering; 0, 0 when none
    juce::Point<int> wanted;    // device size last asked for during a resize
    juce::Image image;

private:
    // Draws the held deck stretched over the area.
    void drawHeld (juce::Graphics& g, juce::Rectangle<int> area);
    // A size the window is passing through: wait for it to hold still.
    void pause (juce::Point<int> size);

    juce::String preparing; // the set whose deck prepare() left for the end of the pause
    // Where the held deck cannot be stretched straight into the target (drawStretched):
    juce::Image stretched;   // `image` stretched to the size last drawn while it was not shown
    juce::Image stretchRoom; // the pixels `stretched` lies in, kept with room to grow

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rebake)
};
} // namespace tamsic::family::art
