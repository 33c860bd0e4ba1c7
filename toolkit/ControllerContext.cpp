/*
 * Builds the menu entry that asks the nearest enclosing ControllerContext to learn a controller
 * for the parameter a component names.
 */
#include "toolkit/ControllerContext.h"

namespace brenn5::ui
{
const juce::Identifier controllerParameterProperty{"tamsic.controller.parameter"};

bool addControllerLearnItem (juce::PopupMenu& menu, juce::Component& component)
{
    const auto id = component.getProperties()[controllerParameterProperty].toString();
    if (id.isEmpty())
        return false;

    auto* ancestor = component.getParentComponent();
    while (ancestor != nullptr && dynamic_cast<ControllerContext*> (ancestor) == nullptr)
        ancestor = ancestor->getParentComponent();

    if (ancestor == nullptr)
        return false;

    // The menu can outlive both components, so the lambda holds safe pointers and its own copy of
    // the ID. The cast is repeated because SafePointer needs a Component type, which
    // ControllerContext is not.
    menu.addItem ("Learn controller",
                  [context = juce::Component::SafePointer<juce::Component> (ancestor),
                   control = juce::Component::SafePointer<juce::Component> (&component), id]
                  {
                      if (context != nullptr && control != nullptr)
                          if (auto* learner = dynamic_cast<ControllerContext*> (context.getComponent()))
                              learner->learnController (id);
                  });
    return true;
}
} // namespace brenn5::ui
