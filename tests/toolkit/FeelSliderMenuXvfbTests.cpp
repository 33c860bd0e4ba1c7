/*
 * Right-clicks a slider in a window on the display and checks that a menu opens once the slider
 * names its parameter, and not before. The parent is a ControllerContext in both checks, so the
 * property is the one thing that changes between them.
 */
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/XvfbDisplay.h"
#include "toolkit/ControllerContext.h"
#include "toolkit/FeelSlider.h"

#include <gtest/gtest.h>

namespace
{
struct Editor : juce::Component, brenn5::ui::ControllerContext
{
    void learnController (const juce::String&) override {}
};
} // namespace

TEST (FeelSliderMenu, ARightClickShowsTheMenuOnlyWithTheParameterPropertyAndAContext)
{
    wispel::test::ignoreXErrors();
    Editor editor;
    editor.setBounds (0, 0, 300, 300);
    editor.addToDesktop (0);
    editor.setVisible (true);

    brenn5::ui::FeelSlider slider;
    slider.setRange (0.0, 10.0);
    editor.addAndMakeVisible (slider);
    slider.setBounds (10, 10, 100, 100);
    testing_support::MouseEvents mouse (slider);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    const auto rightClickShowsMenu = [&]
    {
        // The menu window opens at once; dismiss it before the real (unpressed) mouse can.
        slider.mouseDown (mouse.press ({50, 50}, right));
        // Returns true when there was a menu to dismiss, which makes it the test for whether one
        // opened.
        const auto shown = juce::PopupMenu::dismissAllActiveMenus();
        slider.mouseUp (mouse.release ({50, 50}));
        return shown;
    };

    EXPECT_FALSE (rightClickShowsMenu());
    slider.getProperties().set (brenn5::ui::controllerParameterProperty, "amount");
    EXPECT_TRUE (rightClickShowsMenu());
    // A dismissed menu finishes its callbacks through the message loop; this lets them run while
    // the slider still exists.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
