#pragma once

#include "core/WispelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wispel::ui
{

// What the editor lends each of its actions: the processor, the editor component (each action is
// one of its members, so the action lives exactly as long) and the editor's hook that ends every
// running control gesture. Ending a gesture may reach host code that closes the editor; the hook
// then returns false and the action stops without touching anything of its own.
struct ActionContext
{
    WispelAudioProcessor& processor;
    juce::Component& owner;
    std::function<bool()> endGestures;

    // Runs the hook from a copy: the hook may delete the action that holds this context, after
    // which nothing here is read again. True when no hook is set.
    bool endControlGestures() const
    {
        const auto hook = endGestures;
        return !hook || hook();
    }
};

// Writes a parameter as one complete host gesture, in the parameter's own units; an ID the state
// does not hold is skipped.
inline void setAsGesture (juce::AudioProcessorValueTreeState& state, const char* parameterId, float value)
{
    if (auto* parameter = state.getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

} // namespace wispel::ui
