/*
 * Turns mouse, wheel, key and menu input on a slider into single drag gestures with snapping, fine
 * movement and reset. A gesture started by this class goes through prepareGesture(), which can end
 * an open step gesture, runs onBeforeGesture and asks canBeginGesture; a PreparedGestureCall then
 * keeps startedDragging() from repeating that work. Wheel and key steps share pendingStep, a drag
 * notification held until the timer sees stepHoldMs pass without a step. Hooks and listeners can
 * delete the slider, so a SafePointer is tested after such calls before members are used again.
 */
#include "toolkit/FeelSlider.h"

#include "toolkit/ControllerContext.h"
#include "toolkit/HostModifiers.h"
#include "toolkit/RotaryConfig.h"

#include <cmath>

namespace brenn5::ui
{
namespace
{
    constexpr int stepTimerMs = 60;

    bool isPlainLeftPress (const juce::ModifierKeys& mods)
    {
        // isPopupMenu is the right button, and on macOS also Ctrl.
        return mods.isLeftButtonDown() && !mods.isPopupMenu();
    }

    bool holdsFine (const juce::ModifierKeys& mods)
    {
        return mods.testFlags (hostModifiers().fine.getRawFlags());
    }

    using SliderPointer = juce::Component::SafePointer<FeelSlider>;
    using DragNotification = juce::Slider::ScopedDragNotification;

    // A drag notification whose slider was destroyed meanwhile must not send its end: it would
    // touch the freed slider. It is let go instead.
    void finishDrag (std::unique_ptr<DragNotification> drag, const SliderPointer& slider)
    {
        if (slider == nullptr)
            (void)drag.release();
    }
} // namespace

FeelSlider::PreparedGestureCall::PreparedGestureCall (FeelSlider& s) : slider (&s), previous (s.insidePreparedCall)
{
    // The earlier value is kept and put back, so a nested call does not switch the hooks on again
    // for the outer one.
    s.insidePreparedCall = true;
}

FeelSlider::PreparedGestureCall::~PreparedGestureCall()
{
    if (slider != nullptr)
        slider->insidePreparedCall = previous;
}

FeelSlider::FeelSlider() = default;

FeelSlider::~FeelSlider()
{
    endStepGesture();
}

void FeelSlider::endStepGesture()
{
    stopTimer();

    if (pendingStep != nullptr)
    {
        const SliderPointer safe (this);
        // Moving pendingStep out empties it before the drag end is sent, so a listener that calls
        // back in finds no open gesture to end twice.
        finishDrag (std::move (pendingStep), safe);
    }
}

bool FeelSlider::prepareGesture (bool endStepFirst)
{
    // A hook that causes input on this same slider is turned away here instead of running the
    // hooks again.
    if (preparing)
        return false;

    preparing = true;
    const SliderPointer safe (this);

    if (endStepFirst)
        endStepGesture();

    if (safe != nullptr && onBeforeGesture)
    {
        // The hook is copied because it may replace onBeforeGesture or delete the slider while it
        // runs, which would destroy the function being called.
        const auto hook = onBeforeGesture;
        hook();
    }

    if (safe == nullptr)
        return false;

    preparing = false;

    if (!isEnabled())
        return false;

    if (canBeginGesture)
    {
        const auto ask = canBeginGesture;
        const auto allowed = ask();
        return allowed && safe != nullptr;
    }

    return true;
}

void FeelSlider::setValueInOneGesture (double value)
{
    const SliderPointer safe (this);
    auto drag = std::make_unique<DragNotification> (*this);

    if (safe != nullptr)
        setValue (value, juce::sendNotificationSync);

    finishDrag (std::move (drag), safe);
}

void FeelSlider::mouseDown (const juce::MouseEvent& e)
{
    if (preparing)
        return;

    // Cleared before the checks, so that the drag and release following a refused press are
    // ignored too.
    sliderOwnsPress = false;
    const SliderPointer safe (this);

    if (isPlainLeftPress (e.mods))
    {
        if (!prepareGesture (true))
            return;

        const PreparedGestureCall call (*this);

        if (isDoubleClickReturnEnabled() && holdsExactly (e.mods, hostModifiers().reset))
        {
            setValueInOneGesture (getDoubleClickReturnValue());
            return;
        }

        // The second press of a resetting double-click leaves the value to mouseDoubleClick, which
        // follows it: a drag opened here would wrap the reset's gesture in a second one.
        const auto reset = getDoubleClickReturnValue();
        // With a reset value outside the range, such as -1 on a 0 to 1 slider, juce::Slider does
        // not reset on a double-click, so the second press begins an ordinary drag.
        if (e.getNumberOfClicks() > 1 && isDoubleClickReturnEnabled() && reset >= getMinimum() && reset <= getMaximum())
            return;

        dragPosition = lastMousePosition = e.position;
        fineDrag = holdsFine (e.mods);
        sliderOwnsPress = true;
        juce::Slider::mouseDown (e);
        return;
    }

    endStepGesture();
    if (safe == nullptr)
        return;

    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        if (fillContextMenu (menu))
        {
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
            return;
        }
    }

    sliderOwnsPress = true;
    juce::Slider::mouseDown (e);
}

bool FeelSlider::fillContextMenu (juce::PopupMenu& menu)
{
    if (!addControllerLearnItem (menu, *this))
        return false;

    const auto reset = getDoubleClickReturnValue();
    if (feel.resetEnabled && reset >= getMinimum() && reset <= getMaximum())
    {
        menu.addItem ("Reset to default",
                      [safe = SliderPointer (this)]
                      {
                          // The menu is asynchronous, so the slider may be gone or disabled by the
                          // time the item is chosen; the gesture is prepared then and not when the
                          // menu opens.
                          if (safe == nullptr || !safe->prepareGesture (true) || safe == nullptr)
                              return;

                          const PreparedGestureCall call (*safe);
                          safe->setValueInOneGesture (safe->getDoubleClickReturnValue());
                      });
    }

    return true;
}

void FeelSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!sliderOwnsPress)
        return;

    fineDrag = holdsFine (e.mods);
    const auto delta = e.position - lastMousePosition;
    lastMousePosition = e.position;

    // JUCE's velocity drag moves at least a fixed share of the range on every event, however small
    // the movement, so a scaled movement would leave a slow fine drag as fast as a plain one. Its
    // step is proportional to the sensitivity instead: a fine velocity drag keeps the real movement
    // and scales the sensitivity, which moves a tenth at every speed. An absolute drag scales the
    // movement.
    const auto byVelocity =
        getVelocityBasedMode() != (getVelocityModeIsSwappable() && e.mods.testFlags (velocitySwapModifiers));
    const auto factor = fineDrag ? feel.fineDragFactor : 1.0;
    // In an absolute drag with a factor of 0.1, a 20 pixel movement advances dragPosition by 2.
    // Scaling each delta instead of the distance from the press means that pressing or releasing
    // the fine key mid-drag causes no jump.
    dragPosition += delta * (byVelocity ? 1.0f : (float)factor);

    const auto sensitivity = getVelocitySensitivity();
    const auto setSensitivity = [this] (double s)
    {
        setVelocityModeParameters (s, getVelocityThreshold(), getVelocityOffset(), getVelocityModeIsSwappable(),
                                   velocitySwapModifiers);
    };

    if (byVelocity && fineDrag)
        setSensitivity (sensitivity * factor);

    const SliderPointer safe (this);
    juce::Slider::mouseDrag (e.withNewPosition (dragPosition));

    // Put back after each event; otherwise the factor would compound, taking 1.0 to 0.1, then
    // 0.01.
    if (safe != nullptr && byVelocity && fineDrag)
        setSensitivity (sensitivity);
}

void FeelSlider::mouseUp (const juce::MouseEvent& e)
{
    const SliderPointer safe (this);

    if (sliderOwnsPress)
        juce::Slider::mouseUp (e);

    if (safe != nullptr)
    {
        fineDrag = false;
        sliderOwnsPress = false;
    }
}

void FeelSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (preparing)
        return;

    if (!isPlainLeftPress (e.mods))
    {
        if (isEnabled())
            juce::Slider::mouseDoubleClick (e);
        return;
    }

    if (prepareGesture (true))
    {
        const PreparedGestureCall call (*this);
        juce::Slider::mouseDoubleClick (e);
    }
}

void FeelSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    if (!isEnabled() || !isScrollWheelEnabled() || isTwoValue() || isThreeValue())
    {
        juce::Slider::mouseWheelMove (e, details);
        return;
    }

    // Hosts may deliver the same wheel event twice.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    if (e.mods.isAnyMouseButtonDown() || getMinimum() >= getMaximum())
        return;

    const auto steps = wheel.step (details, e.eventTime);

    if (steps != 0)
    {
        const SliderPointer safe (this);
        // Closing the text box with false keeps what was typed, so the step starts from that
        // value; its callbacks may delete the slider.
        hideTextBox (false);
        if (safe != nullptr)
            applyGridSteps (steps, e.mods.isShiftDown());
    }
    else if (pendingStep != nullptr)
    {
        // A slowly moving trackpad keeps the gesture open.
        lastStepMs = juce::Time::getMillisecondCounter();
    }
}

bool FeelSlider::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;

    const auto mods = key.getModifiers().withoutMouseButtons();

    if (mods == juce::ModifierKeys() || mods == juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
    {
        const auto fine = mods.isShiftDown();

        if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
        {
            applyGridSteps (1, fine);
            return true;
        }

        if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
        {
            applyGridSteps (-1, fine);
            return true;
        }
    }

    return juce::Slider::keyPressed (key);
}

void FeelSlider::applyGridSteps (int steps, bool fine)
{
    if (preparing || !isEnabled())
        return;

    const SliderPointer safe (this);

    // Within a burst the gesture has been prepared already, so the hooks run for its first step
    // only. false is passed since there is no open step gesture to end.
    if (pendingStep == nullptr && !prepareGesture (false))
        return;

    if (safe == nullptr)
        return;

    const PreparedGestureCall call (*this);
    lastStepMs = juce::Time::getMillisecondCounter();

    if (pendingStep == nullptr)
    {
        // One drag for the whole burst.
        startingStep = true;
        // Built in a local first, because the drag start it sends may delete the slider, and
        // pendingStep would then be freed memory.
        auto start = std::make_unique<DragNotification> (*this);
        if (safe == nullptr)
        {
            (void)start.release();
            return;
        }
        pendingStep = std::move (start);
        startingStep = false;
    }

    if (!isTimerRunning())
        startTimer (stepTimerMs);

    const auto value = stepAlongFeel (
        getValue(), steps, feel, fine, getMinimum(), getMaximum(),
        [this] (double v) { return valueToProportionOfLength (v); },
        [this] (double t) { return proportionOfLengthToValue (t); });

    // Listeners may delete the slider here, so no member is used after it, and call checks its own
    // pointer before resetting the flag.
    setValue (value, juce::sendNotificationSync);
}

void FeelSlider::timerCallback()
{
    // Unsigned subtraction stays right when the millisecond counter wraps round: from 4294967196
    // to 304 gives 404, enough to end a hold of 400.
    if (juce::Time::getMillisecondCounter() - lastStepMs < (juce::uint32)stepHoldMs)
        return;

    endStepGesture();
}

void FeelSlider::startedDragging()
{
    // Drags prepared by this class stop here. Others, such as a notification opened by the owner,
    // still run onBeforeGesture but cannot be refused, because the drag has begun.
    if (insidePreparedCall)
        return;

    const SliderPointer safe (this);

    // A new drag ends an open wheel or key gesture first.
    if (!startingStep)
        endStepGesture();

    if (safe != nullptr && onBeforeGesture)
    {
        const auto hook = onBeforeGesture;
        hook();
    }
}

double FeelSlider::snapValue (double attempted, juce::Slider::DragMode mode)
{
    // Values typed into the text box arrive as notDragging and stay exact; a fine drag is left
    // unsnapped so that values between grid points can be reached.
    if (mode == juce::Slider::notDragging || fineDrag || feel.snapInterval <= 0.0)
        return attempted;

    // The detent wins over the grid: with a value of 0.5 and a radius of 0.1, an attempted 0.58
    // becomes 0.5. It needs a snapInterval above 0 to be reached.
    if (feel.detentRadius > 0.0 && std::abs (attempted - feel.detentValue) <= feel.detentRadius)
        return feel.detentValue;

    // With an interval of 10 and a tolerance of 1, 19.4 rounds to 20 and is pulled there, being
    // 0.6 away, while 18.5 is 1.5 away and passes unchanged.
    const auto snapped = std::round (attempted / feel.snapInterval) * feel.snapInterval;
    return std::abs (attempted - snapped) <= feel.snapTolerance ? snapped : attempted;
}

void FeelSlider::valueChanged()
{
    // A parameter attachment enables its own double-click return at the parameter's default when
    // it is made, and then calls this: put the reset of configureRotary back.
    const auto& properties = getProperties();
    if (!properties.contains (configuredResetEnabled))
        return;

    const auto enabled = static_cast<bool> (properties[configuredResetEnabled]);
    const auto value = static_cast<double> (properties[configuredResetValue]);

    // With the reset disabled on both sides a differing return value does not matter, so it causes
    // no call.
    if (isDoubleClickReturnEnabled() != enabled || (enabled && getDoubleClickReturnValue() != value))
        setDoubleClickReturnValue (enabled, value, juce::ModifierKeys (juce::ModifierKeys::altModifier));
}
} // namespace brenn5::ui
