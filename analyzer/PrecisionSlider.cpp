#include "analyzer/PrecisionSlider.h"

namespace wispel::ui
{
namespace
{
    using SliderPointer = juce::Component::SafePointer<PrecisionSlider>;

    // isPopupMenu is the right button, and on macOS also Ctrl; off macOS Ctrl is the reset click.
    bool isPlainLeft (const juce::ModifierKeys& mods)
    {
        return mods.isLeftButtonDown() && !mods.isPopupMenu();
    }
} // namespace

PrecisionSlider::~PrecisionSlider()
{
    endInteraction();
}

void PrecisionSlider::remember (const juce::MouseEvent& e)
{
    // MouseEvent cannot be assigned, only copied.
    lastPress.reset();
    lastPress.emplace (e);
}

void PrecisionSlider::endInteraction()
{
    const SliderPointer safe (this);
    endStepGesture();

    if (safe == nullptr || !pressActive)
        return;

    pressActive = false;

    if (lastPress.has_value())
        FeelSlider::mouseUp (*lastPress);
}

void PrecisionSlider::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    const auto menu = e.mods.isPopupMenu();

    if (!menu && !isPlainLeft (e.mods))
        return;

    const SliderPointer safe (this);
    endInteraction();

    if (safe == nullptr)
        return;

    if (!menu)
    {
        pressActive = true;
        remember (e);
    }

    FeelSlider::mouseDown (e);
}

void PrecisionSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!pressActive)
        return;

    remember (e);
    FeelSlider::mouseDrag (e);
}

void PrecisionSlider::mouseUp (const juce::MouseEvent& e)
{
    // The base releases only a press it took, so a press already ended here is not released twice;
    // a right-button press that found no menu is released too.
    pressActive = false;
    FeelSlider::mouseUp (e);
}

void PrecisionSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!isPlainLeft (e.mods))
        return;

    const SliderPointer safe (this);
    endInteraction();

    if (safe != nullptr)
        FeelSlider::mouseDoubleClick (e);
}

void PrecisionSlider::visibilityChanged()
{
    FeelSlider::visibilityChanged();

    if (!isVisible())
        endInteraction();
}

void PrecisionSlider::focusLost (juce::Component::FocusChangeType cause)
{
    FeelSlider::focusLost (cause);
    endInteraction();
}
} // namespace wispel::ui
