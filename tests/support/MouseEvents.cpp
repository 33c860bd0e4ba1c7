/*
 * Builds the mouse events that tests pass to a component's handlers, all through one helper that
 * fills in the pointer defaults. A press stores its position and time, and later drags and
 * releases report these as where and when the button went down, so a press must come first. The
 * slider measurement below runs one whole press, drag and release this way.
 */
#include "tests/support/MouseEvents.h"

namespace testing_support
{
juce::MouseEvent MouseEvents::make (juce::Point<float> p, juce::ModifierKeys mods, juce::Time t, int clicks,
                                    bool dragged)
{
    return {juce::Desktop::getInstance().getMainMouseSource(),
            p,
            mods,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            t,
            downAt,
            downTime,
            clicks,
            dragged};
}

juce::MouseEvent MouseEvents::press (juce::Point<float> p, juce::ModifierKeys mods, int clicks)
{
    downAt = p;
    downTime = juce::Time::getCurrentTime();
    return make (p, mods, downTime, clicks, false);
}

juce::MouseEvent MouseEvents::drag (juce::Point<float> p, juce::ModifierKeys mods)
{
    return make (p, mods, juce::Time::getCurrentTime(), 1, true);
}

juce::MouseEvent MouseEvents::release (juce::Point<float> p, juce::ModifierKeys mods)
{
    // Counts as dragged when it ends anywhere but the press point; a drag that returns exactly
    // there reports false.
    return make (p, mods, juce::Time::getCurrentTime(), 1, p != downAt);
}

juce::MouseEvent MouseEvents::pressAt (juce::Point<float> p, juce::Time t, juce::ModifierKeys mods)
{
    downAt = p;
    downTime = t;
    return make (p, mods, t, 1, false);
}

juce::MouseEvent MouseEvents::releaseAt (juce::Point<float> p, juce::Time t, juce::ModifierKeys mods)
{
    return make (p, mods, t, 1, p != downAt);
}

juce::MouseEvent MouseEvents::wheelAt (juce::Time t, juce::ModifierKeys mods)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    // Takes the place of the stored press, so a drag or release made after this measures from the
    // centre.
    downAt = centre;
    downTime = t;
    return make (centre, mods, t, 0, false);
}

double proportionDragged (juce::Slider& slider, DragSpeed speed, int keys)
{
    slider.setValue (slider.proportionOfLengthToValue (0.25), juce::sendNotificationSync);
    // Read back rather than taken as 0.25, since the slider may snap the value to its interval.
    const auto before = slider.valueToProportionOfLength (slider.getValue());

    MouseEvents mouse (slider);
    const auto mods = MouseEvents::leftWith (keys);
    auto at = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (mouse.press (at, mods));
    for (int i = 0; i < speed.events; ++i)
    {
        // Moves add up from the centre and may leave the slider's bounds: 50 events of 5 pixels
        // end 250 pixels to the right.
        at.x += speed.pixels;
        slider.mouseDrag (mouse.drag (at, mods));
    }
    slider.mouseUp (mouse.release (at, mods));

    return slider.valueToProportionOfLength (slider.getValue()) - before;
}

juce::MouseWheelDetails MouseEvents::notch (float deltaY)
{
    return {0.0f, deltaY, false, false, false};
}

juce::MouseWheelDetails MouseEvents::smooth (float deltaY)
{
    // Differs from a notch only in the smooth flag, which marks trackpad-like scrolling.
    return {0.0f, deltaY, false, true, false};
}
} // namespace testing_support
