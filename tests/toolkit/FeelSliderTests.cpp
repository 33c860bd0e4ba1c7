/*
 * Drives a FeelSlider with made-up mouse, wheel and key events and checks both the value and the
 * gestures a host would see. The slider is attached to the parameter "amount", so a change travels
 * through the attachment to the processor, where the recorder turns it into begin, set and end
 * entries in events. Setting the value in code is recorded too, hence the events.clear() calls
 * after it. Step gestures from wheel and keys end on a timer, so tests either run the message loop
 * or end them by other means.
 */
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "toolkit/ControllerContext.h"
#include "toolkit/FeelSlider.h"
#include "toolkit/HostModifiers.h"
#include "toolkit/RotaryConfig.h"

#include <gtest/gtest.h>

namespace
{
using M = juce::ModifierKeys;
using testing_support::MouseEvents;

// Timers fire only while the loop runs, so a test that waits for one has to pump rather than
// sleep.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Being both a component and a ControllerContext, it serves as the parent that makes the learn
// item available, and it keeps the ids it is asked to learn.
struct Editor : juce::Component, brenn5::ui::ControllerContext
{
    void learnController (const juce::String& id) override { learned.add (id); }
    juce::StringArray learned;
};

// "amount" runs 0 to 150 with its default at 100; the knob resets to 40.
struct SliderFixture : ::testing::Test
{
    // The attachment refers to the slider and the processor's state, so it is declared after both
    // and destroyed before them; events is a reference into recorder, which must come first.
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    std::vector<std::string>& events = recorder.events;
    Editor editor;
    brenn5::ui::FeelSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    MouseEvents mouse{slider};
    const juce::Point<float> centre{50.0f, 50.0f};

    SliderFixture()
    {
        editor.setBounds (0, 0, 300, 300);
        editor.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 100, 122);
        configure (true);
    }

    void configure (bool resetEnabled)
    {
        // Detached first, so that setting up the slider does not move the parameter, and attached
        // last, so that the slider takes its range and value from the parameter. Whatever this
        // records is dropped.
        attachment.reset();
        brenn5::ui::configureRotary (slider, "Amount", 40.0, resetEnabled);
        slider.feel.resetEnabled = resetEnabled;
        slider.feel.resetValue = 40.0;
        attachment =
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.state, "amount", slider);
        events.clear();
    }

    float amount() { return processor.plainValue ("amount"); }

    // Press, drag by (dx, dy) pixels in one move, release.
    void dragBy (float dx, float dy, M mods = MouseEvents::leftButton())
    {
        slider.mouseDown (mouse.press (centre, mods));
        slider.mouseDrag (mouse.drag (centre + juce::Point<float> (dx, dy), mods));
        slider.mouseUp (mouse.release (centre + juce::Point<float> (dx, dy)));
    }

    void click (M mods)
    {
        slider.mouseDown (mouse.press (centre, mods));
        slider.mouseUp (mouse.release (centre));
    }

    void wheelNotch (juce::Time t, M mods = {})
    {
        slider.mouseWheelMove (mouse.wheelAt (t, mods), MouseEvents::notch (0.1f));
    }
};
} // namespace

TEST_F (SliderFixture, ADragIsOneGesture)
{
    slider.mouseDown (mouse.press (centre));
    // Offsets count from the press point: 5, 10 and so on to 25 px upward, which is negative y.
    for (int i = 1; i <= 5; ++i)
        slider.mouseDrag (mouse.drag (centre + juce::Point<float> (0.0f, -5.0f * (float)i)));
    slider.mouseUp (mouse.release (centre));

    EXPECT_EQ (recorder.count ("begin amount"), 1);
    EXPECT_EQ (recorder.count ("set amount"), 5);
    EXPECT_EQ (recorder.count ("end amount"), 1);
    EXPECT_EQ (events.back(), "end amount");
    EXPECT_GT (amount(), 100.0f) << "upward is more";
}

// JUCE's velocity drag moves at least a fixed share of the range on every event, so a slow fine
// drag is where a fine drag made of scaled movement fails.
TEST_F (SliderFixture, AFineDragMovesATenthAtEverySpeedWithTheHostsFineModifier)
{
    struct Row
    {
        const char* what;
        bool proTools;
        int keys;
        double ratio;
    };
    // Shift is the fine key until proTools is set; then Command takes over, and the Shift row must
    // move as far as an ordinary drag.
    const Row rows[] = {
        {"Shift outside Pro Tools", false, M::shiftModifier, 0.1},
        {"Command in Pro Tools", true, M::commandModifier, 0.1},
        {"Shift in Pro Tools", true, M::shiftModifier, 1.0},
    };
    // As the knobs set it up: velocity dragging that no key swaps, Command included.
    slider.setVelocityModeParameters (0.85, 1, 0.05, false, brenn5::ui::velocitySwapModifiers);

    for (const auto& row : rows)
        for (const auto speed : testing_support::dragSpeeds)
        {
            const brenn5::ui::ScopedHostModifiers host (row.proTools);
            EXPECT_NEAR (testing_support::fineToPlain (slider, speed, row.keys), row.ratio, 0.2 * row.ratio)
                << row.what << ", " << speed.pixels << " px per event";
        }
}

TEST_F (SliderFixture, AFineDragThatAKeySwapsToAbsoluteDraggingMovesATenthToo)
{
    configure (false); // Ctrl, which swaps the dragging, is then no reset click
    for (const auto speed : {testing_support::DragSpeed{1.0f, 100}, testing_support::DragSpeed{4.0f, 25}})
        EXPECT_NEAR (testing_support::fineToPlain (slider, speed, M::shiftModifier, M::ctrlModifier), 0.1, 0.01)
            << speed.pixels << " px per event";
}

TEST_F (SliderFixture, TheResetClickSetsTheResetValueInOneGesture)
{
    struct Row
    {
        const char* what;
        bool proTools;
        int keys;
        bool resets;
    };
    // Off macOS the Command flag is the Ctrl key: Ctrl-click resets there.
    const Row rows[] = {
        {"Command outside Pro Tools", false, M::commandModifier, true},
        {"Alt outside Pro Tools, the slider's own", false, M::altModifier, true},
        {"Command and Shift", false, M::commandModifier | M::shiftModifier, false},
        {"Alt in Pro Tools", true, M::altModifier, true},
        {"Command in Pro Tools", true, M::commandModifier, false},
    };

    for (const auto& row : rows)
    {
        const brenn5::ui::ScopedHostModifiers host (row.proTools);
        // 120 is neither the reset value 40 nor the parameter's default 100, so a reset to either
        // would show.
        slider.setValue (120.0, juce::sendNotificationSync);
        events.clear();
        click (MouseEvents::leftWith (row.keys));

        EXPECT_EQ (amount() == 40.0f, row.resets) << row.what;
        // A click that does not reset still opens and closes a gesture, but sets nothing because
        // the mouse did not move.
        EXPECT_EQ (recorder.count ("begin amount"), 1) << row.what;
        EXPECT_EQ (recorder.count ("end amount"), 1) << row.what;
        EXPECT_EQ (recorder.count ("set amount"), row.resets ? 1 : 0) << row.what;
    }
}

// A double-click arrives as a press, a release, a second press and the double-click itself; the
// host must never see one gesture begun inside another.
TEST_F (SliderFixture, ADoubleClickResetsWithoutNestingGestures)
{
    for (const bool resetEnabled : {true, false})
    {
        configure (resetEnabled);
        slider.setValue (120.0, juce::sendNotificationSync);
        events.clear();
        click (MouseEvents::leftButton());
        slider.mouseDown (mouse.press (centre, MouseEvents::leftButton(), 2));
        slider.mouseDoubleClick (mouse.press (centre, MouseEvents::leftButton(), 2));
        slider.mouseUp (mouse.release (centre));

        int open = 0;
        for (const auto& e : events)
        {
            // Counts how many gestures are open: a begin inside another would bring it to 2, and a
            // missing end would leave it above 0.
            open += e == "begin amount" ? 1 : e == "end amount" ? -1 : 0;
            EXPECT_LE (open, 1) << (resetEnabled ? "with reset" : "without reset");
        }
        EXPECT_EQ (open, 0);
        EXPECT_EQ (amount() == 40.0f, resetEnabled);
    }
}

TEST_F (SliderFixture, WithoutResetTheResetClickStartsAnOrdinaryDrag)
{
    configure (false);
    slider.setValue (120.0, juce::sendNotificationSync);
    events.clear();
    // Command also swaps the velocity dragging: 10 px of the 250 of an absolute drag.
    dragBy (0.0f, -10.0f, MouseEvents::leftWith (M::commandModifier));
    // 10 / 250 of the range of 150 is 6, up from 120.
    EXPECT_NEAR (amount(), 126.0f, 0.06f);
    EXPECT_EQ (recorder.count ("begin amount"), 1);
}

TEST_F (SliderFixture, APressThatWasNotGivenToTheSliderCannotDragItsValue)
{
    dragBy (0.0f, -10.0f); // an ordinary drag first leaves the slider ready for drag events
    const auto before = amount();

    slider.canBeginGesture = [] { return false; };
    events.clear();
    dragBy (0.0f, -40.0f);
    EXPECT_FLOAT_EQ (amount(), before);
    EXPECT_TRUE (events.empty());

    slider.canBeginGesture = nullptr;
    // The value is already 40 after this click, so the second reset press has nothing to set and a
    // recorded change could only come from the drag.
    click (MouseEvents::leftWith (M::commandModifier));
    events.clear();
    slider.mouseDown (mouse.press (centre, MouseEvents::leftWith (M::commandModifier)));
    slider.mouseDrag (
        mouse.drag (centre + juce::Point<float> (0.0f, -40.0f), MouseEvents::leftWith (M::commandModifier)));
    slider.mouseUp (mouse.release (centre));
    EXPECT_FLOAT_EQ (amount(), 40.0f) << "after a reset click the drag moves nothing";
    EXPECT_EQ (recorder.count ("set amount"), 0);
}

TEST_F (SliderFixture, ABurstOfWheelNotchesIsOneGestureEndingAfterTheHoldTime)
{
    slider.setValue (45.0, juce::sendNotificationSync); // on the grid of 0.05 of the range
    events.clear();
    const auto start = juce::Time::getCurrentTime();
    // The time stamps are 20 ms apart though the calls follow at once; different stamps keep the
    // notches from being taken for repeats. Five steps of 7.5 take 45 to 82.5.
    for (int i = 0; i < 5; ++i)
        wheelNotch (start + juce::RelativeTime::milliseconds (20 * i));

    // A coarse step is 0.05 of the range: 7.5 per notch.
    EXPECT_NEAR (amount(), 82.5f, 0.01f);
    // The end is still missing because no timer can fire before the loop runs.
    EXPECT_EQ (recorder.count ("begin amount"), 1);
    EXPECT_EQ (recorder.count ("set amount"), 5);
    EXPECT_EQ (recorder.count ("end amount"), 0);

    const auto from = juce::Time::getMillisecondCounter();
    // Gives up after 1 s, so a gesture that never ends fails the test instead of hanging it.
    while (recorder.count ("end amount") == 0 && juce::Time::getMillisecondCounter() - from < 1000)
        pump (2);
    const auto waited = (int)(juce::Time::getMillisecondCounter() - from);
    // The clock was read after the last notch, so the measured wait may come out slightly under
    // 400 ms.
    EXPECT_GE (waited, 400 - 2);
    EXPECT_LE (waited, 460 + 100) << "100 ms for a loaded machine";
    EXPECT_EQ (events.back(), "end amount");
}

TEST_F (SliderFixture, WheelEventsThatMustNotStepDoNothing)
{
    slider.setValue (45.0, juce::sendNotificationSync);
    events.clear();
    const auto t = juce::Time::getCurrentTime();
    wheelNotch (t);
    wheelNotch (t); // delivered twice
    // One step from 45; a second would give 60.
    EXPECT_NEAR (amount(), 52.5f, 0.01f);

    // A new time stamp rules out the repeat check, which leaves the held button as the reason.
    wheelNotch (t + juce::RelativeTime::milliseconds (5), MouseEvents::leftButton());
    EXPECT_NEAR (amount(), 52.5f, 0.01f) << "a held button";

    brenn5::ui::FeelSlider empty;
    // A range without length has no step to take, so no gesture may be opened either.
    empty.setRange (5.0, 5.0);
    MouseEvents emptyMouse (empty);
    empty.mouseWheelMove (emptyMouse.wheelAt (t), MouseEvents::notch (0.1f));
    EXPECT_FALSE (empty.isStepGestureOpen());
}

TEST_F (SliderFixture, ArrowKeysStepOnTheGridAndOnlyShiftIsFine)
{
    struct Row
    {
        juce::KeyPress key;
        bool handled;
        float expected;
    };
    // From 45, which is six grid steps of 7.5, a coarse step goes to 52.5 or 37.5; a fine one adds
    // 1.5, a hundredth of the range. Keys with Alt or Ctrl are left unhandled.
    const Row rows[] = {
        {juce::KeyPress (juce::KeyPress::upKey), true, 52.5f},
        {juce::KeyPress (juce::KeyPress::leftKey), true, 37.5f},
        {juce::KeyPress (juce::KeyPress::upKey, M::shiftModifier, 0), true, 46.5f},
        {juce::KeyPress (juce::KeyPress::upKey, M::altModifier, 0), false, 45.0f},
        {juce::KeyPress (juce::KeyPress::upKey, M::ctrlModifier, 0), false, 45.0f},
    };

    for (const auto& row : rows)
    {
        // The previous row's gesture could otherwise still be open, as its hold time has not
        // passed.
        slider.endStepGesture();
        slider.setValue (45.0, juce::sendNotificationSync);
        EXPECT_EQ (slider.keyPressed (row.key), row.handled) << row.key.getTextDescription();
        EXPECT_NEAR (amount(), row.expected, 0.01f) << row.key.getTextDescription();
    }
}

TEST_F (SliderFixture, APressEndsAnOpenStepGestureAtOnce)
{
    slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_TRUE (slider.isStepGestureOpen());
    slider.mouseDown (mouse.press (centre));
    EXPECT_FALSE (slider.isStepGestureOpen());
    // This one end belongs to the key step; the press's own gesture ends at the release.
    EXPECT_EQ (recorder.count ("end amount"), 1);
    slider.mouseUp (mouse.release (centre));
}

TEST_F (SliderFixture, AHookThatStepsItsOwnSliderWhilePreparingIsIgnored)
{
    int hookRuns = 0;
    slider.onBeforeGesture = [&]
    {
        ++hookRuns;
        // Called while the press is still preparing its gesture, so this step must neither move
        // the value nor open a gesture, nor run the hook a second time.
        slider.applyGridSteps (1, false);
    };
    slider.setValue (50.0, juce::sendNotificationSync);
    click (MouseEvents::leftButton());
    EXPECT_EQ (hookRuns, 1);
    EXPECT_NEAR (amount(), 50.0f, 0.01f);
    EXPECT_FALSE (slider.isStepGestureOpen());
}

TEST_F (SliderFixture, DraggedValuesSnapToTheIntervalAndStickToTheDetentUnlessFine)
{
    slider.feel.snapInterval = 1.0;
    slider.feel.snapTolerance = 0.15;
    slider.feel.detentValue = 0.0;
    slider.feel.detentRadius = 0.35;

    struct Row
    {
        double attempted, expected;
    };
    // 0.2 is more than 0.15 from 0 but inside the detent's 0.35, so it goes to 0. 0.86 and 1.14
    // are 0.14 from 1 and snap; 0.5 and 2.2 are too far from a whole number and stay, as does 0.85
    // at the edge.
    const Row rows[] = {{-0.35, 0.0}, {0.35, 0.0}, {0.2, 0.0},   {0.86, 1.0},
                        {1.14, 1.0},  {0.5, 0.5},  {0.85, 0.85}, {2.2, 2.2}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ (slider.snapValue (row.attempted, juce::Slider::absoluteDrag), row.expected) << row.attempted;
    // A value that does not come from a drag passes through unchanged.
    EXPECT_DOUBLE_EQ (slider.snapValue (0.2, juce::Slider::notDragging), 0.2);

    // On the knob: a 3 px move goes less than 1 up and snaps back to 100; a fine 30 px move goes
    // about as far and stays.
    slider.feel.snapInterval = 10.0;
    slider.feel.snapTolerance = 3.0;
    slider.feel.detentRadius = 0.0;
    dragBy (3.0f, 0.0f);
    EXPECT_FLOAT_EQ (amount(), 100.0f);
    dragBy (30.0f, 0.0f, MouseEvents::leftWith (M::shiftModifier));
    EXPECT_GT (amount(), 100.2f);
    EXPECT_LT (amount(), 101.0f);
}

TEST_F (SliderFixture, LearnControllerNeedsTheParameterPropertyAndAControllerContext)
{
    struct Row
    {
        bool property, context;
    };
    juce::Component plainParent;
    plainParent.setBounds (0, 0, 300, 300);

    // The slider moves to the row's parent and the property is cleared first, so nothing is left
    // over from the row before. The last row leaves both in place, which the checks after the loop
    // rely on.
    for (const auto& row : {Row{false, false}, Row{true, false}, Row{false, true}, Row{true, true}})
    {
        (row.context ? static_cast<juce::Component&> (editor) : plainParent).addAndMakeVisible (slider);
        slider.getProperties().remove (brenn5::ui::controllerParameterProperty);
        if (row.property)
            slider.getProperties().set (brenn5::ui::controllerParameterProperty, "amount");

        juce::PopupMenu menu;
        EXPECT_EQ (slider.fillContextMenu (menu), row.property && row.context);
        EXPECT_EQ (menu.getNumItems(), row.property && row.context ? 2 : 0);
    }

    juce::PopupMenu menu;
    ASSERT_TRUE (slider.fillContextMenu (menu));
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Learn controller");
    // The item's action is called directly, so no menu window is needed.
    items.getItem().action();
    EXPECT_EQ (editor.learned, juce::StringArray{"amount"});
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Reset to default");
    slider.setValue (120.0, juce::sendNotificationSync);
    events.clear();
    items.getItem().action();
    EXPECT_FLOAT_EQ (amount(), 40.0f);
    // The menu's reset must look like a complete gesture to the host, with the set between begin
    // and end.
    EXPECT_EQ (events, (std::vector<std::string>{"begin amount", "set amount", "end amount"}));
}

TEST_F (SliderFixture, ResetToDefaultIsOfferedOnlyForAUsableResetValue)
{
    slider.getProperties().set (brenn5::ui::controllerParameterProperty, "amount");
    const auto items = [this]
    {
        juce::PopupMenu menu;
        slider.fillContextMenu (menu);
        return menu.getNumItems();
    };

    EXPECT_EQ (items(), 2);
    slider.feel.resetEnabled = false;
    EXPECT_EQ (items(), 1);
    slider.feel.resetEnabled = true;
    // 500 lies outside the range of 0 to 150, so the slider could never reach it.
    slider.setDoubleClickReturnValue (true, 500.0);
    EXPECT_EQ (items(), 1);
}

TEST (ControllerLearnItem, DoesNothingOnceTheControlIsGone)
{
    Editor editor;
    auto control = std::make_unique<juce::Component>();
    editor.addAndMakeVisible (*control);
    control->getProperties().set (brenn5::ui::controllerParameterProperty, "range");

    juce::PopupMenu menu;
    ASSERT_TRUE (brenn5::ui::addControllerLearnItem (menu, *control));
    // The menu outlives the control here; its action must notice that and not reach through to the
    // deleted component.
    control.reset();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    items.getItem().action();
    EXPECT_TRUE (editor.learned.isEmpty());
}
