/*
 * Converts between parameter values and control indices by `offset`, with one attachment carrying
 * both directions. With an offset of 1, the value 3 reaches `apply` as index 2, and a pick of
 * index 2 is sent back as 3.
 */
#include "family/ChoiceBinding.h"

#include <cmath>

namespace tamsic::family
{

ChoiceBinding::ChoiceBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int offsetIn,
                              std::function<void (int)> applyIn)
    : offset (offsetIn), apply (std::move (applyIn))
{
    // The id must name a parameter of `state`, since the attachment takes it by reference.
    auto* parameter = state.getParameter (parameterId);
    jassert (parameter != nullptr);
    attachment = std::make_unique<brenn5::ui::PacedAttachment> (
        *parameter, [this] (float v) { apply (int (std::nearbyint (v)) - offset); }, state.undoManager);
    attachment->sendInitialUpdate();
}

ChoiceBinding::ChoiceBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, SlideKey& key,
                              int offsetIn)
    : ChoiceBinding (state, parameterId, offsetIn,
                     [safe = juce::Component::SafePointer<SlideKey> (&key)] (int index)
                     {
                         if (safe != nullptr)
                             safe->select (index);
                     })
{
    // The delegated constructor has already sent the first update, so that update ran before this
    // handler was in place.
    key.onPick = [this] (int index)
    {
        if (attachment != nullptr)
            attachment->setValueAsCompleteGesture (float (offset + index));
    };
    onDestroy = [safe = juce::Component::SafePointer<SlideKey> (&key)]
    {
        if (safe != nullptr)
            safe->onPick = nullptr;
    };
}

ChoiceBinding::~ChoiceBinding()
{
    // The key may outlive the binding, and its handler captures `this`, so it is cleared before
    // the attachment goes.
    if (onDestroy)
        onDestroy();
    attachment.reset();
}

} // namespace tamsic::family
