/*
 * Tests how parameter changes travel to a control through PacedAttachment and the slider and
 * button attachments. A change made on the message thread reaches the control at once, while one
 * from another thread waits until deliverPending or the shared timer hands it over on the message
 * thread. The tests play the host with a short-lived thread that they join before looking at
 * anything. Those that rely on the timer must run the message loop, since no callback arrives
 * without it.
 */
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealtimeGuard.h"
#include "toolkit/PacedAttachment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using brenn5::ui::PacedAttachment;

// An attachment to one parameter that records what reaches its control.
struct Paced : ::testing::Test
{
    // The order of the members matters: they are destroyed from the last to the first, so the
    // attachment goes before the vector its callback fills and before the processor that owns the
    // parameter.
    testing_support::LayoutProcessor processor;
    juce::RangedAudioParameter& amount = processor.parameter ("amount");
    std::vector<float> received;
    std::unique_ptr<PacedAttachment> attachment =
        std::make_unique<PacedAttachment> (amount, [this] (float v) { received.push_back (v); });

    // Sets the values (own units) from another thread, as host automation does; the allocations
    // that thread made.
    int setElsewhere (std::vector<float> values)
    {
        // Stays -1 unless the thread gets as far as reading its count, so a run that was not
        // measured cannot pass for zero.
        int allocations = -1;
        std::thread host (
            [&]
            {
                // Created after the vector was built, so that only what setting the parameter
                // allocates is counted.
                const wispel::test::RealtimeGuard guard;
                for (const auto v : values)
                    amount.setValueNotifyingHost (amount.convertTo0to1 (v));
                allocations = guard.allocations();
            });
        // After the join the values are all stored and the count can be read without a race.
        host.join();
        return allocations;
    }
};
} // namespace

TEST_F (Paced, AChangeOnTheMessageThreadArrivesAtOnceInTheParametersUnits)
{
    attachment->sendInitialUpdate();
    ASSERT_EQ (received, std::vector<float> ({100.0f}));

    // No call to deliverPending follows: the control has the value when this returns.
    attachment->setValueAsCompleteGesture (42.0f);
    EXPECT_EQ (received, std::vector<float> ({100.0f, 42.0f}));
    EXPECT_FLOAT_EQ (processor.plainValue ("amount"), 42.0f);
}

// However many changes come from another thread, the control gets the latest once, in the next
// frame's delivery; the changing thread only stores it.
TEST_F (Paced, ChangesFromAnotherThreadArriveOnceAFrameAsTheLatestValue)
{
    std::vector<float> values;
    for (int i = 0; i < 2000; ++i)
        values.push_back ((float)(i % 150));
    // 37.5 is not among the whole numbers from 0 to 149 sent before it, so receiving it proves
    // that the latest value won.
    values.push_back (37.5f);

    // Setting 2001 values must not allocate, as a host may do this on its audio thread.
    EXPECT_EQ (setElsewhere (values), 0);
    EXPECT_TRUE (received.empty());

    PacedAttachment::deliverPending();
    EXPECT_EQ (received, std::vector<float> ({37.5f}));
    PacedAttachment::deliverPending();
    EXPECT_EQ (received.size(), 1u) << "nothing new, nothing delivered";
}

// With no frame delivering (no editor showing), the shared timer does; while frames deliver, it
// leaves the changes to them.
TEST_F (Paced, TheTimerDeliversOnlyWhileNoFrameHasForAWhile)
{
    // Counts as a frame although nothing is pending, and so starts the quiet period the timer has
    // to wait out.
    PacedAttachment::deliverPending();
    const auto framed = juce::Time::getMillisecondCounterHiRes();
    setElsewhere ({12.0f});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // On a slow machine the loop may run much longer than 100 ms, and the timer may then rightly
    // have delivered. The check is therefore made only with at least 50 ms of the quiet period
    // left.
    if (juce::Time::getMillisecondCounterHiRes() - framed < PacedAttachment::framesQuietMs - 50.0)
    {
        EXPECT_TRUE (received.empty());
    }

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return !received.empty(); }, 3000));
    EXPECT_EQ (received, std::vector<float> ({12.0f}));
    // The value came from the timer, so it must not have arrived before the quiet period was over.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - framed, PacedAttachment::framesQuietMs);
}

// A timer delivery that closes what holds the last attachment (an editor closed by a change):
// the pacer outlives the tick that removed it, and the next attachment is served as before.
TEST_F (Paced, ATimerDeliveryMayRemoveTheLastAttachment)
{
    attachment = std::make_unique<PacedAttachment> (amount,
                                                    [this] (float v)
                                                    {
                                                        // Recorded before the reset, which destroys the
                                                        // attachment this callback was given to; the
                                                        // captured pointer may not be usable after that.
                                                        received.push_back (v);
                                                        attachment.reset();
                                                    });
    setElsewhere ({55.0f});
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return attachment == nullptr; }, 3000));
    EXPECT_EQ (received, std::vector<float> ({55.0f}));

    // Lets the loop go on without any attachment before a new one is made, so the second half
    // starts from an idle state.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    attachment = std::make_unique<PacedAttachment> (amount, [this] (float v) { received.push_back (v); });
    setElsewhere ({56.0f});
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return received.size() == 2; }, 3000));
    EXPECT_EQ (received.back(), 56.0f);
}

TEST_F (Paced, AnAttachmentGoneBeforeItsDeliveryGetsNothing)
{
    setElsewhere ({20.0f});
    attachment.reset();
    PacedAttachment::deliverPending();
    EXPECT_TRUE (received.empty());

    // The others still get theirs.
    attachment = std::make_unique<PacedAttachment> (amount, [this] (float v) { received.push_back (v); });
    // The new attachment was made after 20 was set and asked for no initial update, so 30 is the
    // first value it may receive.
    setElsewhere ({30.0f});
    PacedAttachment::deliverPending();
    EXPECT_EQ (received, std::vector<float> ({30.0f}));
}

// The slider takes the parameter's range, texts and default, follows its changes and reports a drag
// as one gesture.
TEST (PacedSliderAttachment, TakesTheParametersRangeAndSendsADragAsOneGesture)
{
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder (processor);
    auto& bandLo = processor.parameter ("bandLo");
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 300, 30);
    // Declared after the slider and the parameter's processor, so it is destroyed while both still
    // exist.
    brenn5::ui::PacedSliderAttachment attachment (bandLo, slider);

    const auto range = bandLo.getNormalisableRange();
    EXPECT_DOUBLE_EQ (slider.getMinimum(), range.start);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), range.end);
    EXPECT_DOUBLE_EQ (slider.getInterval(), range.interval);
    EXPECT_DOUBLE_EQ (slider.getSkewFactor(), range.skew);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 4500.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 4500.0);
    // Equal limits and skew do not prove an equal mapping, so three frequencies are compared along
    // the slider's length.
    for (const auto hz : {1000.0, 4000.0, 16000.0})
        EXPECT_NEAR (slider.valueToProportionOfLength (hz), range.convertTo0to1 ((float)hz), 1.0e-6) << hz;
    EXPECT_EQ (slider.getTextFromValue (4500.0), bandLo.getText (bandLo.convertTo0to1 (4500.0f), 0));

    std::thread host ([&] { bandLo.setValueNotifyingHost (bandLo.convertTo0to1 (8000.0f)); });
    host.join();
    // The host's value is stored but not yet delivered, so the slider still shows the default.
    EXPECT_DOUBLE_EQ (slider.getValue(), 4500.0);
    PacedAttachment::deliverPending();
    EXPECT_DOUBLE_EQ (slider.getValue(), 8000.0);
    // Drops what the host's change may have recorded, so that the drag's events stand alone.
    recorder.events.clear();

    testing_support::MouseEvents mouse (slider);
    slider.mouseDown (mouse.press ({150.0f, 15.0f}));
    slider.mouseDrag (mouse.drag ({100.0f, 15.0f}));
    slider.mouseDrag (mouse.drag ({60.0f, 15.0f}));
    slider.mouseUp (mouse.release ({60.0f, 15.0f}));
    // At least a begin, one value and an end. How many values lie between depends on the drag
    // steps, so only the ends and the single begin are fixed.
    ASSERT_GE (recorder.events.size(), 3u);
    EXPECT_EQ (recorder.events.front(), "begin bandLo");
    EXPECT_EQ (recorder.events.back(), "end bandLo");
    EXPECT_EQ (recorder.count ("begin bandLo"), 1);
    // Both sides are in the parameter's own units, with half a unit left for the conversion to 0
    // to 1 and back.
    EXPECT_NEAR (bandLo.convertFrom0to1 (bandLo.getValue()), slider.getValue(), 0.5);
}

TEST (PacedButtonAttachment, AClickIsOneGestureAndTheButtonFollowsTheParameter)
{
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder (processor);
    auto& bypass = processor.parameter ("bypass");
    juce::ToggleButton button;
    button.setClickingTogglesState (true);
    brenn5::ui::PacedButtonAttachment attachment (bypass, button);
    ASSERT_FALSE (button.getToggleState());

    button.triggerClick();
    // triggerClick only posts a message, so the click happens while the loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GE (bypass.getValue(), 0.5f);
    EXPECT_EQ (recorder.events, std::vector<std::string> ({"begin bypass", "set bypass", "end bypass"}));

    std::thread host ([&] { bypass.setValueNotifyingHost (0.0f); });
    host.join();
    // The button keeps its state until delivery, although the parameter is already 0.
    EXPECT_TRUE (button.getToggleState());
    PacedAttachment::deliverPending();
    EXPECT_FALSE (button.getToggleState());
    // Had the button sent the delivered state back to the parameter as a click, a second begin
    // would be counted here.
    EXPECT_EQ (recorder.count ("begin bypass"), 1) << "following the host is no gesture";
}
