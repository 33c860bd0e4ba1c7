#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// Synthesised mouse events for driving a component's handlers directly, without a window.
struct MouseEvents
{
    explicit MouseEvents (juce::Component& c) : component (c) {}

    // A press at p; buttons and keys come in mods (left button alone when none is given).
    juce::MouseEvent press (juce::Point<float> p, juce::ModifierKeys mods = leftButton(), int clicks = 1);
    // A drag from the last press to p, still holding mods.
    juce::MouseEvent drag (juce::Point<float> p, juce::ModifierKeys mods = leftButton());
    juce::MouseEvent release (juce::Point<float> p, juce::ModifierKeys mods = {});
    // The same at a given event time, for handlers that time presses.
    juce::MouseEvent pressAt (juce::Point<float> p, juce::Time t, juce::ModifierKeys mods = leftButton());
    juce::MouseEvent releaseAt (juce::Point<float> p, juce::Time t, juce::ModifierKeys mods = {});
    // An event for wheel handlers, at the centre, at time t (now when not given).
    juce::MouseEvent wheelAt (juce::Time t = juce::Time::getCurrentTime(), juce::ModifierKeys mods = {});

    static juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys leftWith (int keys)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | keys);
    }
    static juce::MouseWheelDetails notch (float deltaY);
    static juce::MouseWheelDetails smooth (float deltaY);

    juce::Component& component;
    juce::Point<float> downAt;
    juce::Time downTime;

private:
    juce::MouseEvent make (juce::Point<float> p, juce::ModifierKeys mods, juce::Time t, int clicks, bool dragged);
};

// A drag speed in pixels per mouse event, with enough events that a plain velocity drag moves a
// fair share of the range without reaching its end from a quarter of the way up.
struct DragSpeed
{
    float pixels;
    int events;
};
inline constexpr DragSpeed dragSpeeds[] = {{1.0f, 100}, {5.0f, 50}, {20.0f, 20}};

// Sets the slider a quarter of the way along its length, presses it at its centre, drags it to the
// right at the speed holding the left button and `keys`, and releases it: how far it moved, as a
// proportion of its length.
double proportionDragged (juce::Slider& slider, DragSpeed speed, int keys = 0);

// How far a drag holding `fineKeys` moves against the same drag without them; both hold `alsoHeld`.
inline double fineToPlain (juce::Slider& slider, DragSpeed speed, int fineKeys, int alsoHeld = 0)
{
    return proportionDragged (slider, speed, fineKeys | alsoHeld) / proportionDragged (slider, speed, alsoHeld);
}
} // namespace testing_support
