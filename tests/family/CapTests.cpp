/*
 * Tests the Cap button without a window: how it tells user clicks from clicks made in code, its
 * secondary press, its painting and what it reports to accessibility clients. The fixture's
 * onClick records userInputDepth at the moment of each click, so tests can tell afterwards where a
 * click came from. Clicks from triggerClick or an accessibility press arrive through the message
 * loop, so they are waited for.
 */
#include "family/Cap.h"
#include "tests/support/DeadObjectWatch.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

using tamsic::family::detail::Cap;
using testing_support::MouseEvents;

namespace
{
struct CapFixture : ::testing::Test
{
    Cap cap{"Band"};
    // One entry per click: the size counts the clicks, and the value is 0 for a click from code
    // and 1 for one from the user.
    std::vector<int> clickDepths;

    CapFixture()
    {
        cap.setBounds (0, 0, 60, 30);
        cap.onClick = [this] { clickDepths.push_back (cap.userInputDepth); };
    }
};
} // namespace

TEST_F (CapFixture, OnlyUserActionsCountAsUserInput)
{
    cap.setClickingTogglesState (true);
    // This notification calls onClick before it returns, so the list can be checked without
    // pumping.
    cap.setToggleState (true, juce::sendNotification);
    EXPECT_EQ (clickDepths, std::vector<int>{0}) << "a toggle set in code";

    // The keyboard's and accessibility clients' path.
    cap.triggerClick();
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return clickDepths.size() == 2; }));
    EXPECT_EQ (clickDepths.back(), 1);
    // The depth must fall back to 0 after the click, or later changes made in code would pass for
    // user input.
    EXPECT_EQ (cap.userInputDepth, 0);

    // JUCE 7.0.5 has no accessibility backend here: the handler is made directly.
    const auto handler = cap.createAccessibilityHandler();
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return clickDepths.size() == 3; }));
    EXPECT_EQ (clickDepths.back(), 1);
}

TEST_F (CapFixture, AUserInputScopeOutlivingItsCapTouchesNothing)
{
    testing_support::DeadObjectWatch<Cap> doomed;
    auto& gone = doomed.emplace ("Gone");
    {
        // The inner block sets the order: the scope raises the depth to 1, the cap is destroyed,
        // and only then does the scope end. Lowering the count through a plain reference would
        // write into dead memory.
        const Cap::UserInputScope scope (gone);
        EXPECT_EQ (gone.userInputDepth, 1);
        doomed.destroy();
    }
    EXPECT_TRUE (doomed.untouched()) << "the scope's end wrote into the destroyed cap";
}

// Off macOS only the right button is the secondary click; Ctrl is the Command key there.
TEST_F (CapFixture, ASecondaryPressRunsItsHookAndPressesNothing)
{
    MouseEvents mouse (cap);
    int secondary = 0;
    cap.onSecondaryPress = [&] (const juce::MouseEvent&) { ++secondary; };

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    cap.mouseDown (mouse.press ({10.0f, 10.0f}, right));
    EXPECT_EQ (secondary, 1);
    // Checked before the release, because after it the button would be up in any case.
    EXPECT_FALSE (cap.isDown());
    cap.mouseUp (mouse.release ({10.0f, 10.0f}, right));
    EXPECT_TRUE (clickDepths.empty());
    EXPECT_EQ (cap.userInputDepth, 0);
}

TEST_F (CapFixture, TheFocusRingIsTheOnlyThingDrawn)
{
    int rings = 0;
    cap.focusPainter = [&] (juce::Graphics& g)
    {
        ++rings;
        g.fillAll (juce::Colours::red);
    };
    // Starts fully transparent and matches the cap's size, so alpha 0 at the centre means that no
    // button face was painted.
    juce::Image image (juce::Image::ARGB, 60, 30, true);
    {
        juce::Graphics g (image);
        cap.paintEntireComponent (g, false);
    }
    EXPECT_EQ (rings, 0);
    EXPECT_EQ (image.getPixelAt (30, 15).getAlpha(), 0);

    // Stands in for real keyboard focus, which a component that is not on the screen cannot take.
    cap.getProperties().set ("b5ForceFocus", true);
    {
        juce::Graphics g (image);
        cap.paintEntireComponent (g, false);
    }
    EXPECT_EQ (rings, 1);
}

TEST (CapAccessibility, RoleTitleHelpAndCheckedState)
{
    struct Case
    {
        const char* what;
        int radioGroup;
        bool clickToggles, toggleable;
        juce::AccessibilityRole role;
    };
    // Every case is toggled on below, yet the plain cap must report neither checkable nor checked.
    // A radio group decides the role even when both toggle flags are set.
    const Case cases[] = {
        {"plain", 0, false, false, juce::AccessibilityRole::button},
        {"toggling", 0, true, false, juce::AccessibilityRole::toggleButton},
        {"toggleable", 0, false, true, juce::AccessibilityRole::toggleButton},
        {"radio", 1, true, true, juce::AccessibilityRole::radioButton},
    };
    for (const auto& c : cases)
    {
        Cap cap ("Voice");
        cap.setRadioGroupId (c.radioGroup);
        cap.setClickingTogglesState (c.clickToggles);
        cap.setToggleable (c.toggleable);
        cap.setTooltip ("LISTEN - tip");
        cap.setToggleState (true, juce::dontSendNotification);

        const auto handler = cap.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), c.role) << c.what;
        EXPECT_EQ (handler->getTitle(), "Voice") << c.what;
        EXPECT_EQ (handler->getHelp(), "LISTEN - tip") << c.what;
        const auto state = handler->getCurrentState();
        const auto checkable = c.clickToggles || c.toggleable;
        EXPECT_EQ (state.isCheckable(), checkable) << c.what;
        EXPECT_EQ (state.isChecked(), checkable) << c.what;
    }

    // An empty title falls back to the button text; a title that is set wins over it.
    Cap untitled ("Removed");
    untitled.setTitle ({});
    EXPECT_EQ (untitled.createAccessibilityHandler()->getTitle(), "Removed");
    untitled.setTitle ("Listen Removed");
    EXPECT_EQ (untitled.createAccessibilityHandler()->getTitle(), "Listen Removed");
}
