/*
 * Follows a mouse press so that code can end it while the button is still down, and tells the
 * owner when to redraw. A plain left press sets pressHeld and keeps its latest event;
 * endInteraction replays that event as a release and sets pressEnded, which makes mouseDrag return
 * early and mouseUp only clear the flag.
 */
#include "family/KnobSlider.h"

namespace tamsic::family
{

namespace
{
    const juce::Identifier forceState{"b5ForceState"};

    bool isPlainLeftPress (const juce::ModifierKeys& mods)
    {
        return mods.isLeftButtonDown() && !mods.isRightButtonDown() && !mods.isCtrlDown();
    }
} // namespace

int KnobSlider::state() const
{
    if (const auto* forced = getProperties().getVarPointer (forceState); forced != nullptr && (int)*forced >= 0)
        return (int)*forced;
    if (isMouseButtonDown())
        return pressed;
    return isMouseOverOrDragging() ? hovered : rest;
}

void KnobSlider::stateChanged()
{
    if (onStateChanged)
    {
        // The copy keeps the callable alive if the hook replaces onStateChanged or deletes the
        // slider while running.
        const auto hook = onStateChanged;
        hook();
    }
}

void KnobSlider::endInteraction()
{
    const juce::Component::SafePointer<KnobSlider> safe (this);
    endStepGesture();
    if (safe == nullptr || !pressHeld)
        return;

    // Both flags change before the base call, so a nested endInteraction can't release the same
    // press twice.
    pressHeld = false;
    pressEnded = true;
    if (lastPress)
        FeelSlider::mouseUp (*lastPress);
    if (safe != nullptr)
        stateChanged();
}

void KnobSlider::mouseEnter (const juce::MouseEvent& e)
{
    FeelSlider::mouseEnter (e);
    stateChanged();
}

void KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    FeelSlider::mouseExit (e);
    stateChanged();
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    pressHeld = isPlainLeftPress (e.mods);
    if (pressHeld)
        lastPress.emplace (e);
    pressEnded = false;

    const juce::Component::SafePointer<KnobSlider> safe (this);
    FeelSlider::mouseDown (e);
    if (safe != nullptr)
        stateChanged();
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressEnded)
        return;
    if (pressHeld)
        lastPress.emplace (e);
    FeelSlider::mouseDrag (e);
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    pressHeld = false;
    const juce::Component::SafePointer<KnobSlider> safe (this);
    if (pressEnded)
        pressEnded = false;
    else
        FeelSlider::mouseUp (e);

    if (safe != nullptr)
        stateChanged();
}

bool KnobSlider::hitTest (int x, int y)
{
    // Distances run from pixel centres. In a 68 pixel square, (0, 34) gives 1122.5 against 1156
    // and hits; the corner (0, 0) gives 2244.5 and misses.
    const auto dx = x + 0.5f - getWidth() / 2.0f, dy = y + 0.5f - getHeight() / 2.0f;
    const auto radius = juce::jmin (getWidth(), getHeight()) / 2.0f;
    return dx * dx + dy * dy <= radius * radius;
}

void KnobSlider::focusGained (juce::Component::FocusChangeType)
{
    stateChanged();
}

void KnobSlider::focusLost (juce::Component::FocusChangeType)
{
    stateChanged();
}

} // namespace tamsic::family
