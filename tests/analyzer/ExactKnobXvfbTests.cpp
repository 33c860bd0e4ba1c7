#include "analyzer/ExactKnob.h"

#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace
{
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

// In a window the slider takes the keyboard focus before its press arrives, so the box's editor
// loses it first; its focus-loss commit comes later and finds the edit already closed.
TEST (ExactKnobWindow, PressingTheKnobWhileTypingDropsTheTypedText)
{
    wispel::test::ignoreXErrors();
    testing_support::LayoutProcessor processor;
    juce::Component window;
    window.setBounds (0, 0, 300, 120);
    window.addToDesktop (0);
    window.setVisible (true);

    wispel::ui::ExactKnob knob (processor.state, "channelLink", "LINK", 100.0, {}, true);
    knob.setBounds (10, 10, 140, 44);
    window.addAndMakeVisible (knob);
    pump (50);

    auto& box = knob.getValueBox();
    auto& editor = *dynamic_cast<juce::TextEditor*> (box.getChildComponent (0));
    box.beginEdit();
    pump (20);
    ASSERT_TRUE (box.isEditing());
    editor.setText ("20", true);
    pump (20);
    ASSERT_TRUE (editor.hasKeyboardFocus (false));

    auto& slider = knob.getSlider();
    testing_support::MouseEvents mouse (slider);
    slider.grabKeyboardFocus();
    slider.mouseDown (mouse.press ({21.0f, 22.0f}));
    slider.mouseUp (mouse.release ({21.0f, 22.0f}));
    pump (20);

    EXPECT_FALSE (box.isEditing());
    EXPECT_FLOAT_EQ (processor.plainValue ("channelLink"), 100.0f);
    EXPECT_TRUE (slider.hasKeyboardFocus (false));
}
