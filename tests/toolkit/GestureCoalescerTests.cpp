/*
 * Drives a coalescer with steps and checks which begin, set and end events reach the parameter's
 * listeners. Steps close in time share one gesture, which ends after idle time, on request, on
 * rebinding or on destruction. The fixture's recorder turns the callbacks into strings such as
 * "begin output", and the tests compare that list and the parameter's value. The idle end comes
 * from a timer, so a test that waits for it has to keep the message loop running. Several tests
 * reach into the shared state object directly, which can outlive its coalescer and must then do
 * nothing.
 */
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "toolkit/GestureCoalescer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using brenn5::ui::FeelSpec;
using brenn5::ui::GestureCoalescer;

// Timer callbacks are delivered by the message loop, so a plain sleep here would never let an idle
// gesture end.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Waits for the first event with this text; the milliseconds it took, or -1.
int millisecondsUntil (const testing_support::GestureRecorder& recorder, const std::string& what, int limitMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (recorder.count (what) == 0)
    {
        // Both readings are unsigned, so the difference stays right if the counter wraps. The
        // limit turns a missing event into -1 instead of an endless loop.
        if ((int)(juce::Time::getMillisecondCounter() - start) > limitMs)
            return -1;
        pump (2);
    }
    return (int)(juce::Time::getMillisecondCounter() - start);
}

// With this kind the step counts in the parameter's plain units: ten steps of 0.5 bring the output
// to 5.0 in the first test. A spec with the default kind steps through the 0 to 1 range instead.
FeelSpec linear (double step)
{
    FeelSpec spec;
    spec.kind = 1;
    spec.coarseStep = step;
    return spec;
}

// Runs a function when the parameter's gesture begins.
struct OnGestureBegin : juce::AudioProcessorParameter::Listener
{
    OnGestureBegin (juce::AudioProcessorParameter& p, std::function<void()> f) : parameter (p), action (std::move (f))
    {
        parameter.addListener (this);
    }
    ~OnGestureBegin() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting && action)
            action();
    }
    juce::AudioProcessorParameter& parameter;
    std::function<void()> action;
};

// Members are initialised in this order, and the later ones depend on it: the recorder needs the
// processor, and the two references point into objects built before them.
struct CoalescerFixture : ::testing::Test
{
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    juce::RangedAudioParameter& output = processor.parameter ("output");
    std::vector<std::string>& events = recorder.events;
};
} // namespace

TEST_F (CoalescerFixture, ABurstOfStepsIsOneGestureThatEndsAfterTheIdleTime)
{
    GestureCoalescer coalescer;
    coalescer.bind (&output);

    // Read on the coalescer's own clock before the step, so its idle time cannot seem shorter.
    juce::uint32 lastStep = 0;
    // The ten steps take about 500 ms in all, longer than the 400 ms idle time, so a single begin
    // also shows that each step restarts the idle count.
    for (int i = 0; i < 10; ++i)
    {
        lastStep = juce::Time::getMillisecondCounter();
        coalescer.stepBy (1, linear (0.5), false);
        pump (50);
    }
    EXPECT_EQ (recorder.count ("begin output"), 1);
    EXPECT_EQ (recorder.count ("set output"), 10);
    EXPECT_FLOAT_EQ (processor.plainValue ("output"), 5.0f);

    // The 60 ms check ends it 400 to 460 ms after the step; the upper bound leaves 100 ms for a
    // loaded machine.
    ASSERT_GE (millisecondsUntil (recorder, "end output", 1000), 0);
    const auto waited = (int)(juce::Time::getMillisecondCounter() - lastStep);
    EXPECT_GE (waited, 400);
    EXPECT_LE (waited, 560);
    EXPECT_EQ (events.back(), "end output");
}

TEST_F (CoalescerFixture, EndNowWithoutAGestureSendsNothing)
{
    GestureCoalescer coalescer;
    coalescer.bind (&output);
    const auto generation = coalescer.state->generation;
    coalescer.endNow();
    EXPECT_TRUE (events.empty());
    // The generation moves on even when no gesture was open to be closed.
    EXPECT_EQ (coalescer.state->generation, generation + 1);
}

TEST_F (CoalescerFixture, AnEndAskedForInsideTheHookCancelsTheStep)
{
    GestureCoalescer coalescer;
    coalescer.bind (&output);
    // The hook runs before the begin is sent, so an end requested there leaves neither a begin nor
    // an end in the list.
    coalescer.state->beforeBegin = [&] { coalescer.endNow(); };
    coalescer.stepBy (1, linear (0.5), false);
    EXPECT_TRUE (events.empty());
    EXPECT_FALSE (coalescer.state->open);
}

TEST_F (CoalescerFixture, AnEndAskedForInsideTheBeginIsPerformedRightAfterItAndTheValueIsNotSet)
{
    GestureCoalescer coalescer;
    coalescer.bind (&output);
    // The listener is called from within the begin itself. By then the begin has been reported, so
    // it has to be paired with an end, while the pending value is dropped.
    const OnGestureBegin ender (output, [&] { coalescer.endNow(); });
    coalescer.stepBy (1, linear (0.5), false);
    EXPECT_EQ (events, (std::vector<std::string>{"begin output", "end output"}));
    EXPECT_FALSE (coalescer.state->isTimerRunning());
}

TEST_F (CoalescerFixture, StepsThatMoveNothingOrCarryNoNumberAreDropped)
{
    GestureCoalescer coalescer;
    coalescer.bind (&output);
    // These go straight to the state, since stepBy takes a whole number of steps and could not
    // pass NaN or infinity itself. The touch further down shows that it cannot open a gesture,
    // only prolong one.
    coalescer.state->stepTo (std::nanf (""));
    coalescer.state->stepTo (INFINITY);
    coalescer.stepBy (0, linear (0.5), false);
    coalescer.touch();
    EXPECT_TRUE (events.empty());
    EXPECT_FALSE (coalescer.state->isTimerRunning());

    GestureCoalescer unbound;
    unbound.stepBy (1, linear (0.5), false);
    EXPECT_TRUE (events.empty());
}

TEST_F (CoalescerFixture, SeveralStepsAtOnceSetOnlyTheLastValue)
{
    output.setValueNotifyingHost (output.convertTo0to1 (1.2f));
    // Setting the start value is recorded too, so the list is emptied before the part under test.
    events.clear();

    GestureCoalescer coalescer;
    coalescer.bind (&output);
    // Three steps down from 1.2 end at 0.0, with one set event and no intermediate values.
    coalescer.stepBy (-3, linear (0.5), false);
    EXPECT_EQ (events, (std::vector<std::string>{"begin output", "set output"}));
    EXPECT_FLOAT_EQ (processor.plainValue ("output"), 0.0f);
}

TEST_F (CoalescerFixture, FractionStepsFollowTheParameterSkew)
{
    auto& bandLo = processor.parameter ("bandLo");
    GestureCoalescer coalescer;
    coalescer.bind (&bandLo);
    FeelSpec tenths;
    tenths.coarseStep = 0.1;
    const auto before = bandLo.getValue();
    coalescer.stepBy (1, tenths, false);
    // The step goes to the next multiple of 0.1 in the normalised range rather than adding 0.1:
    // from 0.34, ceil (3.401) gives 0.4. The added 0.001 makes a value already on the grid move a
    // whole step, so 0.3 also goes to 0.4.
    EXPECT_NEAR (bandLo.getValue(), std::ceil (before / 0.1f + 0.001f) * 0.1f, 1.0e-4f);
}

TEST_F (CoalescerFixture, DestroyingTheCoalescerEndsItsGestureAndLeavesAHeldStateInert)
{
    std::shared_ptr<GestureCoalescer::State> kept;
    {
        GestureCoalescer coalescer;
        coalescer.bind (&output);
        coalescer.stepBy (1, linear (0.5), false);
        kept = coalescer.state;
        // Still open just before the scope closes, so the end seen afterwards comes from the
        // destructor.
        EXPECT_EQ (recorder.count ("end output"), 0);
    }
    EXPECT_EQ (events.back(), "end output");

    const auto before = events.size();
    kept->stepTo (3.0f);
    EXPECT_EQ (events.size(), before);
}

TEST_F (CoalescerFixture, RebindingEndsTheGestureOnTheParameterItBeganOn)
{
    GestureCoalescer coalescer;
    coalescer.bind (&output);
    coalescer.stepBy (1, linear (0.5), false);
    coalescer.bind (&processor.parameter ("range"));
    EXPECT_EQ (events.back(), "end output");

    coalescer.bind (&processor.parameter ("range"));
    EXPECT_EQ (events.back(), "end output") << "the same parameter again changes nothing";
}

TEST_F (CoalescerFixture, TouchKeepsAnOpenGestureAlive)
{
    GestureCoalescer coalescer;
    coalescer.bind (&output);
    coalescer.stepBy (1, linear (0.5), false);
    // Six touches 100 ms apart outlast the 400 ms idle time, so the gesture survives only if each
    // touch restarts the count.
    for (int i = 0; i < 6; ++i)
    {
        pump (100);
        coalescer.touch();
    }
    EXPECT_EQ (recorder.count ("end output"), 0) << "600 ms of touches";
    // The measurement starts slightly after the last touch, hence the 5 ms allowance. A timeout
    // returns -1 and fails here as well.
    EXPECT_GE (millisecondsUntil (recorder, "end output", 1000), 400 - 5);
}

TEST (GestureCoalescerState, AStateKeptPastItsCoalescerNeverReachesTheParameterAgain)
{
    // Counts every look at its range, which every conversion of a value makes.
    struct CountingParameter : juce::AudioParameterFloat
    {
        CountingParameter() : juce::AudioParameterFloat ("gain", "Gain", 0.0f, 10.0f, 1.0f) {}
        const juce::NormalisableRange<float>& getNormalisableRange() const override
        {
            ++looks;
            return juce::AudioParameterFloat::getNormalisableRange();
        }
        mutable int looks = 0;
    };

    testing_support::StubProcessor processor;
    // The processor takes ownership in addParameter, so the test never deletes this.
    auto* parameter = new CountingParameter();
    processor.addParameter (parameter);

    std::shared_ptr<GestureCoalescer::State> kept;
    {
        GestureCoalescer coalescer;
        coalescer.bind (parameter);
        coalescer.state->stepTo (2.0f);
        kept = coalescer.state;
    }
    EXPECT_EQ (kept->parameter, nullptr);

    // The step to 2.0 made while bound has already counted looks, so the counter restarts to cover
    // only the calls after the coalescer is gone.
    parameter->looks = 0;
    kept->stepTo (3.0f);
    // Called by hand to stand for a timer tick arriving after the coalescer's destruction.
    kept->timerCallback();
    EXPECT_EQ (parameter->looks, 0);
    EXPECT_FLOAT_EQ (parameter->get(), 2.0f);
}
