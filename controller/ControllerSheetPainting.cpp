// How the controller sheet draws itself.
#include "controller/ControllerSheet.h"

namespace tamsic::midi
{
void ControllerSheet::paint (juce::Graphics& g)
{
    const auto& theme = look.theme;
    g.fillAll (theme.backdrop);
    const auto r = theme.radius * look.scale;
    g.setColour (theme.panel);
    g.fillRoundedRectangle (layout.panelArea.toFloat(), r);
    look.draw (g, "Controller", layout.titleArea, Role::title, theme.title, juce::Justification::centredLeft);
}

void ControllerSheet::paintBody (juce::Graphics&) {}

void ControllerSheet::Row::paint (juce::Graphics&) {}
} // namespace tamsic::midi
