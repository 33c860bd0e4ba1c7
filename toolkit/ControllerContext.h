#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brenn5::ui
{
// Implemented by an editor that can learn a MIDI controller for a parameter.
class ControllerContext
{
public:
    virtual ~ControllerContext() = default;
    // Arm controller learn for the parameter with this ID.
    virtual void learnController (const juce::String& parameterId) = 0;
};

// The component property naming the parameter ID a control learns a controller for.
extern const juce::Identifier controllerParameterProperty;

// Adds "Learn controller" when component names its parameter in the property above and an
// ancestor is a ControllerContext. The item does nothing once either of them is gone.
bool addControllerLearnItem (juce::PopupMenu& menu, juce::Component& component);
} // namespace brenn5::ui
