#include "analyzer/DrawerPanel.h"

#include "analyzer/Theme.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ShownImage.h"
#include "tests/support/XvfbDisplay.h"
#include "toolkit/glass/GlassLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace

// The drawer paints from an image of its own: the focus rings of its selectors, knobs and boxes
// show where the focus is as it moves from one to the next and away.
TEST (DrawerPanelWindow, TheFocusRingsFollowTheFocus)
{
    wispel::test::ignoreXErrors();
    testing_support::LayoutProcessor processor;
    wispel::ui::DrawerPanel drawer (processor.state);
    brenn5::glass::GlassLookAndFeel look;
    look.setAccent (wispel::theme::light);
    juce::Component window;
    window.setLookAndFeel (&look);
    window.setWantsKeyboardFocus (true);
    window.setBounds (0, 0, drawer.getWidth(), drawer.getHeight());
    window.addAndMakeVisible (drawer);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (wispel::test::takeFocus (window));
    pump();

    const struct
    {
        const char* name;
        juce::Component& focus;
    } steps[] = {
        {"threshold", drawer.thresholdSelector},
        {"latency", drawer.latencySelector},
        {"away", window},
        {"knob", drawer.senseKnob.getSlider()},
        {"value-box", drawer.senseKnob.getValueBox()},
        {"away-from-the-box", window},
    };
    for (const auto& step : steps)
    {
        const auto before = testing_support::shownImage (drawer);
        // Asked again until it holds over a pump: on a screen without a window manager the window's
        // focus events can arrive late and hand the focus back to the window.
        ASSERT_TRUE (testing_support::pumpUntil (
            [&step]
            {
                step.focus.grabKeyboardFocus();
                pump();
                return step.focus.hasKeyboardFocus (false);
            }))
            << step.name;

        testing_support::expectShowsTheChange (drawer, before, juce::String ("drawer-shown-focus-") + step.name);
    }
}
