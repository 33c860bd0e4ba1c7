/*
 * Drives MidiLearn from controller event to parameter value. Events sent through a fake MIDI
 * device wait in a ring until pumpTick takes them out on the test's thread, where they either bind
 * the armed parameter or move the mapped ones. Mappings and the chosen device live in a Controller
 * child of the parameter state, which is guarded by stateLock; after that tree changes,
 * reconcileDevice or a later tick brings the open device in line with it. Later tests use a real
 * ALSA port, a second thread and a processor with more parameters than the list can map.
 */
#include "core/MidiLearn.h"
#include "tests/support/FakeMidiInputs.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/PrintMapping.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/TestProcessor.h"
#include "toolkit/Settings.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace
{
using tamsic::midi::Mapping;
using tamsic::midi::MidiLearn;

// Channel 0 stands for any channel. min and max are normalised positions from 0 to 1, reached at
// controller values 0 and 127; a min above max reverses the direction.
Mapping mapping (const char* parameter, int cc, int channel = 0, float min = 0.0f, float max = 1.0f,
                 bool highResolution = false, bool toggle = false)
{
    return { parameter, cc, channel, min, max, highResolution, toggle };
}

// Counts the host notifications that state other than parameters changed.
struct HostDisplayWatch : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        nonParameterChanges += details.nonParameterStateChanged ? 1 : 0;
    }
    int nonParameterChanges = 0;
};

// learn is declared last, so it is built after the processor, lock and fake devices it is given
// and destroyed before them.
struct MidiLearnFixture : ::testing::Test
{
    testing_support::ScopedSettingsHome home;
    testing_support::TestProcessor processor;
    testing_support::FakeMidiInputs::Devices midi;
    MidiLearn learn{ processor.parameters, processor.stateLock, "Wispel",
                     std::make_unique<testing_support::FakeMidiInputs> (midi) };

    MidiLearnFixture()
    {
        learn.ensureGestures();
        midi.plug ("keys");
    }

    // As the controller sheet stores a device choice.
    void chooseDevice (const juce::String& identifier)
    {
        {
            // One lock spans reading the tree, editing the copy and putting it back, so a state
            // restored by another thread cannot slip in between and be overwritten. A state
            // without a Controller child starts from an empty list.
            const std::scoped_lock lock (processor.stateLock);
            auto current = processor.parameters.state.getChildWithName ("Controller");
            auto tree = current.isValid() ? current.createCopy() : tamsic::midi::serialise ({});
            tree.setProperty ("device", identifier, nullptr);
            // With false the device in the new tree counts; true would put the old choice back
            // over the identifier just set.
            learn.replaceController (tree, false);
            learn.synchronise();
        }
        // Opening or closing the device happens after the block above has released the lock.
        learn.reconcileDevice (learn.selectedDevice());
    }

    // As the host restores a state, under the state lock.
    void restoreState (const juce::ValueTree& state)
    {
        const std::scoped_lock lock (processor.stateLock);
        // Both calls share one lock, so a pump on another thread cannot meet the new tree while
        // learning is still armed for the old one.
        processor.parameters.replaceState (state);
        learn.stateRestored();
    }

    // Stands in for the running pump: queued events take effect only when a test calls this, which
    // keeps results independent of timing. Larger counts let the periodic device check come round.
    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            learn.pumpTick();
    }

    float plain (const char* id) { return processor.plainValue (id); }
};
} // namespace

TEST_F (MidiLearnFixture, LearningBindsTheArmedParameterToTheFirstControllerOnItsChannel)
{
    chooseDevice ("keys");
    learn.arm ("amount");
    EXPECT_EQ (learn.status, "Listening: move a controller");

    // Applied as a value, 20 would set amount to 150 * 20 / 127, about 23.6. The unchanged 100
    // below shows that the event was used for binding only.
    midi.controller (3, 7, 20);
    tick();
    EXPECT_EQ (learn.mappings(), std::vector<Mapping>{ mapping ("amount", 7, 3) });
    EXPECT_EQ (learn.status, "Bound: CC 7, channel 3");
    EXPECT_EQ (learn.armedParameter, "");
    EXPECT_FLOAT_EQ (plain ("amount"), 100.0f) << "the learning event itself sets nothing";

    midi.controller (3, 7, 127);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);
    EXPECT_EQ (learn.status, "Receiving: CC 7");

    midi.controller (4, 7, 0);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f) << "learned on channel 3, not on any channel";
}

TEST_F (MidiLearnFixture, ArmingDropsEventsQueuedBeforeIt)
{
    ASSERT_TRUE (learn.setMapping (mapping ("range", 20)));
    chooseDevice ("keys");
    midi.controller (1, 9, 5); // queued: a mapping exists, so the input queues
    learn.arm ("amount");
    // Had the queued CC 9 survived arming, this tick would have bound amount to it on channel 1.
    tick();
    EXPECT_EQ (learn.status, "Listening: move a controller");

    midi.controller (2, 10, 1);
    tick();
    EXPECT_EQ (learn.mappings(), (std::vector<Mapping>{ mapping ("range", 20), mapping ("amount", 10, 2) }));

    // Cancelling must leave nothing armed, so the CC 11 that follows adds no third mapping.
    learn.arm ("speed");
    learn.cancelLearn();
    EXPECT_EQ (learn.status, "Nothing received");
    midi.controller (2, 11, 1);
    tick();
    EXPECT_EQ (learn.mappings().size(), 2u);

    learn.arm ("noSuchParameter");
    EXPECT_EQ (learn.armedParameter, "");
    EXPECT_EQ (learn.status, "Nothing received");
}

TEST_F (MidiLearnFixture, RefusedControllersKeepLearningWithTheirMessage)
{
    chooseDevice ("keys");
    learn.arm ("amount");
    // In the MIDI standard 6, 38 and 96 to 101 serve registered and non-registered parameters, and
    // 120 to 127 are channel-mode messages. None of them is an ordinary knob, so binding one would
    // misread other traffic.
    for (const auto cc : { 6, 38, 96, 97, 98, 99, 100, 101, 120, 121, 123, 127 })
    {
        SCOPED_TRACE (cc);
        // Cleared in each round, so the message has to be written anew for this controller and
        // cannot be left over from the last.
        learn.status = "";
        midi.controller (1, cc, 64);
        tick();
        EXPECT_EQ (learn.status, "RPN/NRPN and channel-mode commands are not supported; send a CC");
        EXPECT_EQ (learn.armedParameter, "amount");
        EXPECT_TRUE (learn.mappings().empty());
    }

    // The refusals left amount armed, so the first ordinary controller still binds without arming
    // again.
    midi.controller (1, 7, 64);
    tick();
    EXPECT_EQ (learn.status, "Bound: CC 7, channel 1");
}

TEST_F (MidiLearnFixture, FourteenBitValueNeedsBothHalvesThenEachHalfMovesItAndAGestureForgetsThem)
{
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 1, 0, 0.0f, 1.0f, true)));
    chooseDevice ("keys");
    auto& amount = processor.parameter ("amount");

    // CC 1 carries the coarse half and CC 1 + 32 = 33 the fine half. Until both have arrived there
    // is no complete value to apply.
    midi.controller (1, 1, 64);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 100.0f) << "coarse half alone";

    struct Step
    {
        int cc, value;
        float expected; // 150 * (coarse * 128 + fine) / 16383, to the 0.1 step
    };
    // Each step keeps the other half from before. Coarse 64 with fine 0 is 8192, giving 75.0; fine
    // 127 makes 8319, giving 76.17, snapped to 76.2. Coarse 127 then reaches the full 16383, and
    // coarse 0 leaves 127, giving 1.16, snapped to 1.2.
    const Step steps[] = { { 33, 0, 75.0f }, { 33, 127, 76.2f }, { 1, 127, 150.0f }, { 1, 0, 1.2f } };
    for (const auto& s : steps)
    {
        midi.controller (1, s.cc, s.value);
        tick();
        EXPECT_NEAR (plain ("amount"), s.expected, 1e-3f) << "cc " << s.cc << " = " << s.value;
    }

    // Even a gesture that changes nothing clears both halves. Otherwise coarse 64 would join the
    // old fine 127 and move amount to 76.2.
    amount.beginChangeGesture();
    amount.endChangeGesture();
    midi.controller (1, 1, 64);
    tick();
    EXPECT_NEAR (plain ("amount"), 1.2f, 1e-3f) << "the fine half from before the gesture is forgotten";
    midi.controller (1, 33, 0);
    tick();
    EXPECT_NEAR (plain ("amount"), 75.0f, 1e-3f);

    // Several values in one tick: one change, the last completed value.
    testing_support::GestureRecorder host (processor);
    // The first two events complete the value 0 and the third makes it 127 * 128 = 16256, which
    // gives 148.8. The host sees only that last value.
    midi.controller (1, 1, 0);
    midi.controller (1, 33, 0);
    midi.controller (1, 1, 127);
    tick();
    EXPECT_EQ (host.events, (std::vector<std::string>{ "begin amount", "set amount", "end amount" }));
    EXPECT_NEAR (plain ("amount"), 148.8f, 1e-3f);
}

TEST_F (MidiLearnFixture, ToggleFlipsOncePerPressOnlyForBooleanParameters)
{
    // A toggle needs a parameter with two states; setMapping turns it down for amount and listen
    // and accepts it for bypass.
    EXPECT_FALSE (learn.setMapping (mapping ("amount", 64, 0, 0.0f, 1.0f, false, true)));
    EXPECT_FALSE (learn.setMapping (mapping ("listen", 64, 0, 0.0f, 1.0f, false, true)));
    ASSERT_TRUE (learn.setMapping (mapping ("bypass", 64, 0, 0.0f, 1.0f, false, true)));
    chooseDevice ("keys");

    // Each press flips it once: 127, 127, 0, 127 flip it twice.
    const std::pair<int, float> presses[] = { { 127, 1.0f }, { 127, 1.0f }, { 0, 1.0f }, { 127, 0.0f }, { 100, 0.0f } };
    testing_support::GestureRecorder host (processor);
    // The second 127 arrives without a release and changes nothing. The 0 releases, so the next
    // 127 flips again, and the 100 after it counts as still pressed.
    for (const auto& [value, bypass] : presses)
    {
        midi.controller (1, 64, value);
        tick();
        EXPECT_FLOAT_EQ (plain ("bypass"), bypass) << "after " << value;
    }
    // Two flips with begin, set and end make six events. Repeats and the release must not open a
    // gesture at all.
    EXPECT_EQ (host.events.size(), 6u);
}

TEST_F (MidiLearnFixture, RangesScaleAndReverseAndValuesSnapToTheParameterStep)
{
    chooseDevice ("keys");
    struct Case
    {
        const char* parameter;
        float min, max;
        int value;
        float expected;
    };
    // Value v lands at min + (max - min) * v / 127. Reversed, 64 gives 1 - 0.504 = 0.496 of 150,
    // which snaps to 74.4. From 0.2 to 0.6, value 127 gives 0.6 * 150 = 90. Equal ends pin the
    // parameter to one value.
    const Case cases[] = {
        { "amount", 1.0f, 0.0f, 0, 150.0f },  { "amount", 1.0f, 0.0f, 127, 0.0f }, { "amount", 1.0f, 0.0f, 64, 74.4f },
        { "amount", 0.2f, 0.6f, 127, 90.0f }, { "output", 0.0f, 1.0f, 33, -5.8f }, { "range", 0.5f, 0.5f, 127, 12.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " " + juce::String (c.value));
        // The mappings for amount, output and range pile up on CC 7, because setMapping replaces
        // by parameter and not by controller. Only the parameter of the current case is checked.
        ASSERT_TRUE (learn.setMapping (mapping (c.parameter, 7, 0, c.min, c.max)));
        midi.controller (1, 7, c.value);
        tick();
        EXPECT_NEAR (plain (c.parameter), c.expected, 1e-3f);
    }

    ASSERT_TRUE (learn.setMapping (mapping ("bandLo", 8)));
    midi.controller (1, 8, 64);
    tick();
    const auto hz = plain ("bandLo");
    EXPECT_EQ (hz, std::round (hz)) << "whole hertz";
    // Rounding to whole hertz moves the value by at most half a hertz, hence the tolerance.
    EXPECT_NEAR (hz, processor.parameter ("bandLo").convertFrom0to1 (64.0f / 127.0f), 0.5f);
}

TEST_F (MidiLearnFixture, AHeldKnobIgnoresItsControllerAndEventsQueuedBeforeItWasLetGo)
{
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    chooseDevice ("keys");
    auto& amount = processor.parameter ("amount");

    amount.beginChangeGesture();
    midi.controller (1, 7, 127);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 100.0f);

    // This event is queued during the gesture but pumped after it. A check made only at pump time
    // would find the knob free and pull amount down to 0.
    midi.controller (1, 7, 0);
    amount.endChangeGesture();
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 100.0f) << "queued while the knob was held";

    // Created after the manual gestures, so it records only what the controller causes.
    testing_support::GestureRecorder host (processor);
    midi.controller (1, 7, 127);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);
    EXPECT_EQ (host.events, (std::vector<std::string>{ "begin amount", "set amount", "end amount" }))
        << "each value is a host gesture";
}

TEST_F (MidiLearnFixture, SetMappingReplacesTheParametersOldMappingAtTheEndAndRefusesBadTargets)
{
    HostDisplayWatch host;
    processor.addListener (&host);

    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    ASSERT_TRUE (learn.setMapping (mapping ("range", 8)));
    // The second mapping for amount takes the place of the first but joins at the end, behind
    // range.
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 9, 2)));
    EXPECT_EQ (learn.mappings(), (std::vector<Mapping>{ mapping ("range", 8), mapping ("amount", 9, 2) }));
    EXPECT_EQ (host.nonParameterChanges, 3);
    EXPECT_EQ (learn.active.size(), 2u);

    // Refused in turn: an unknown parameter, a controller reserved for data entry, a channel above
    // 16, a range end above 1, and a 14-bit mapping on CC 40, since coarse halves are CC 0 to 31.
    for (const auto& refused : { mapping ("noSuchParameter", 7), mapping ("amount", 38), mapping ("amount", 7, 17),
                                 mapping ("amount", 7, 0, 0.0f, 2.0f), mapping ("output", 40, 0, 0.0f, 1.0f, true) })
        EXPECT_FALSE (learn.setMapping (refused)) << refused.parameter << " cc " << refused.cc;
    EXPECT_EQ (learn.mappings().size(), 2u);
    // A refused mapping leaves the state as it was, so the host is not told of a change.
    EXPECT_EQ (host.nonParameterChanges, 3);
    // The watcher is a local and dies before the fixture's processor, so it has to be taken off
    // the listener list here.
    processor.removeListener (&host);
}

TEST_F (MidiLearnFixture, ReplacingTheTreeKeepsTheChosenDeviceOnlyWhenAsked)
{
    chooseDevice ("keys");
    const std::scoped_lock lock (processor.stateLock);
    // This list names no device, so a device found after replacing can only have been carried over
    // from the old tree.
    const auto list = tamsic::midi::serialise ({ mapping ("amount", 7) });

    learn.replaceController (list.createCopy(), true);
    EXPECT_EQ (learn.selectedDevice(), "keys");
    EXPECT_EQ (learn.mappings().size(), 1u);

    learn.replaceController (list.createCopy(), false);
    EXPECT_EQ (learn.selectedDevice(), "");
    // Replacing must swap the Controller child. A second one beside it would leave lookups by name
    // finding just the first.
    int controllers = 0;
    for (const auto& child : processor.parameters.state)
        controllers += child.hasType ("Controller") ? 1 : 0;
    EXPECT_EQ (controllers, 1);
}

TEST_F (MidiLearnFixture, MachineDefaultIsInstalledOnlyIntoAFreshInstanceAndWithoutADevice)
{
    brenn5::ui::Settings settings;
    const auto stored =
        tamsic::midi::serialise ({ mapping ("amount", 7), mapping ("noSuchParameter", 8), mapping ("output", 9, 5) });
    // Stored after learn was constructed but before its first tick, which is when the default is
    // installed.
    ASSERT_TRUE (settings.setValue ("controller.Wispel.default", stored.createXml()->toString()));
    EXPECT_TRUE (learn.hasDefault());

    tick();
    // The entry for the unknown parameter is left out, while the entries around it stay in order.
    EXPECT_EQ (learn.mappings(), (std::vector<Mapping>{ mapping ("amount", 7), mapping ("output", 9, 5) }));
    EXPECT_EQ (learn.selectedDevice(), "");

    struct Instance
    {
        const char* situation;
        std::function<void (testing_support::TestProcessor&, MidiLearn&)> before;
        size_t mappings;
    };
    // Arming alone does not make an instance count as used, so it still gets the two valid default
    // mappings. One own mapping keeps the default out, and so does a restored state, even one
    // without mappings: a saved project must not gain controllers it never had.
    const Instance instances[] = {
        { "fresh, armed first", [] (auto&, MidiLearn& l) { l.arm ("range"); }, 2 },
        { "own mappings", [] (auto&, MidiLearn& l) { l.setMapping (mapping ("range", 3)); }, 1 },
        { "restored without a Controller tree",
          [] (testing_support::TestProcessor& p, MidiLearn& l)
          {
              const std::scoped_lock lock (p.stateLock);
              p.parameters.replaceState (p.parameters.copyState());
              l.stateRestored();
          },
          0 },
    };
    for (const auto& instance : instances)
    {
        SCOPED_TRACE (instance.situation);
        // The default goes only into a fresh instance, so each situation gets its own processor
        // and engine; the fixture's pair has already taken it.
        testing_support::TestProcessor other;
        testing_support::FakeMidiInputs::Devices none;
        MidiLearn otherLearn (other.parameters, other.stateLock, "Wispel",
                              std::make_unique<testing_support::FakeMidiInputs> (none));
        otherLearn.ensureGestures();
        instance.before (other, otherLearn);
        otherLearn.pumpTick();
        EXPECT_EQ (otherLearn.mappings().size(), instance.mappings);
    }

    // A default that cannot be used must leave the state without a Controller child, not with an
    // empty one. The second text is well-formed XML but marked version 2.
    for (const auto* text :
         { "not xml", "<Controller version=\"2\"><Mapping parameter=\"amount\" cc=\"7\"/></Controller>", "" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (settings.setValue ("controller.Wispel.default", juce::String (text)));
        testing_support::TestProcessor other;
        testing_support::FakeMidiInputs::Devices none;
        MidiLearn otherLearn (other.parameters, other.stateLock, "Wispel",
                              std::make_unique<testing_support::FakeMidiInputs> (none));
        otherLearn.pumpTick();
        EXPECT_FALSE (other.parameters.state.getChildWithName ("Controller").isValid());
    }
    EXPECT_FALSE (learn.hasDefault());
}

TEST_F (MidiLearnFixture, StateRestoreWhileArmedCancelsLearningAndDropsQueuedEvents)
{
    ASSERT_TRUE (learn.setMapping (mapping ("range", 8)));
    chooseDevice ("keys");
    // Copied after the mapping and the device were chosen, so the restored state still selects
    // keys and the last part of the test can receive from it.
    const auto saved = processor.parameters.copyState();

    learn.arm ("amount");
    // Left in the ring, the first event would bind amount to CC 7 and the second would push range
    // to 24. The restore has to discard both.
    midi.controller (1, 7, 64);
    midi.controller (1, 8, 127);
    restoreState (saved);
    midi.controller (1, 8, 127); // queuing paused until the pump has seen the new state
    tick();

    EXPECT_EQ (learn.armedParameter, "");
    EXPECT_EQ (learn.status, "Nothing received");
    EXPECT_EQ (learn.mappings(), std::vector<Mapping>{ mapping ("range", 8) });
    // 6 is the value range had before; neither the events queued earlier nor the one sent after
    // the restore moved it.
    EXPECT_FLOAT_EQ (plain ("range"), 6.0f);

    // The tick above took in the restored state, so the input queues again and the full value
    // gives 24.
    midi.controller (1, 8, 127);
    tick();
    EXPECT_FLOAT_EQ (plain ("range"), 24.0f);
}

TEST_F (MidiLearnFixture, MissingDeviceIsReportedKeptAndOpenedWhenItIsPluggedIn)
{
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    chooseDevice ("pads");
    // An absent device is reported but stays selected, since it may only be unplugged for the
    // moment.
    EXPECT_EQ (learn.status, "Device unavailable: choose a device or rescan");
    EXPECT_EQ (learn.selectedDevice(), "pads");
    EXPECT_EQ (midi.openCallback, nullptr);

    midi.plug ("pads");
    // Devices are looked up only once in a number of ticks, so this many are run to be sure a
    // lookup falls among them.
    tick (MidiLearn::devicePollTicks);
    EXPECT_EQ (midi.openIdentifier, "pads");
    EXPECT_TRUE (midi.started);
    EXPECT_EQ (learn.status, "Nothing received");
    EXPECT_EQ (learn.devices.size(), 2);

    midi.unplug ("pads");
    tick (MidiLearn::devicePollTicks);
    EXPECT_EQ (midi.openCallback, nullptr);
    EXPECT_EQ (learn.status, "Device unavailable: choose a device or rescan");
    EXPECT_EQ (learn.selectedDevice(), "pads");

    midi.plug ("pads");
    tick (MidiLearn::devicePollTicks);
    // One open for each time it was plugged in. The failed choice at the start opened nothing, and
    // the lookups do not reopen a device that is already open.
    EXPECT_EQ (midi.opens, 2);
    midi.controller (1, 7, 127);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);
}

TEST_F (MidiLearnFixture, ARestoredProjectWithADeviceMissingHereSaysSoAndKeepsTheChoice)
{
    // Builds the state of a project saved elsewhere: the processor has no Controller child yet, so
    // one naming an absent device is appended to the copy.
    auto state = processor.parameters.copyState();
    auto tree = tamsic::midi::serialise ({ mapping ("amount", 7) });
    tree.setProperty ("device", "studio-keys", nullptr);
    state.appendChild (tree, nullptr);
    restoreState (state);
    // Nothing calls reconcileDevice here; a single tick after the restore has to notice the device
    // choice by itself.
    tick();

    EXPECT_EQ (learn.status, "Device unavailable: choose a device or rescan");
    EXPECT_EQ (learn.selectedDevice(), "studio-keys");
    EXPECT_EQ (learn.mappings().size(), 1u);
}

TEST_F (MidiLearnFixture, ChoosingNoDeviceClosesTheInputAndLeavesTheStatus)
{
    chooseDevice ("keys");
    ASSERT_TRUE (midi.started);
    // A recognisable text, so the check below would notice if closing the input wrote its own
    // status over it.
    learn.status = "Default saved";
    chooseDevice ("");
    EXPECT_EQ (midi.openCallback, nullptr);
    EXPECT_EQ (learn.status, "Default saved");
}

TEST_F (MidiLearnFixture, ATickSkipsWhileAHostStateOperationHoldsTheLockAndKeepsTheEvents)
{
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    chooseDevice ("keys");
    midi.controller (1, 7, 127);

    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread host (
        [&]
        {
            const std::scoped_lock state (processor.stateLock);
            std::unique_lock lock (m);
            held = true;
            cv.notify_all();
            // Waiting gives up m but not stateLock, so the state stays locked until the test sets
            // release.
            cv.wait (lock, [&] { return release; });
        });
    {
        std::unique_lock lock (m);
        // Without this wait the tick could run before the other thread holds the lock, and the
        // test would pass without any contention.
        cv.wait (lock, [&] { return held; });
    }
    // The tick may only try the lock. If it waited, the test would hang, as release is set further
    // down on this same thread.
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 100.0f);
    juce::String device = "untouched";
    EXPECT_FALSE (learn.trySelectedDevice (device));
    // A failed try must leave the caller's string alone, so a display can go on showing the last
    // known device.
    EXPECT_EQ (device, "untouched");
    {
        const std::scoped_lock lock (m);
        release = true;
    }
    cv.notify_all();
    host.join();

    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);
    EXPECT_TRUE (learn.trySelectedDevice (device));
    EXPECT_EQ (device, "keys");
}

TEST_F (MidiLearnFixture, TheInputQueuesOnlyWithMappingsOrLearningAndAFullRingDropsTheNewest)
{
    chooseDevice ("keys");
    // Both messages are built before the guard exists, so it sees only the work of sending them.
    const auto zero = juce::MidiMessage::controllerEvent (1, 7, 0);
    const auto top = juce::MidiMessage::controllerEvent (1, 7, 127);

    // Nothing to do with them: not queued, so they cannot fill the ring.
    for (int i = 0; i < MidiLearn::ringSize; ++i)
        midi.send (zero);
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    // Had the zeros been queued, the ring would be full by now, this event would be lost and
    // amount would end at 0.
    midi.send (top);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);

    {
        wispel::test::RealtimeGuard guard;
        for (int i = 0; i < MidiLearn::ringSize; ++i)
            midi.send (zero);
        for (int i = 0; i < 50; ++i)
            midi.send (top);
        // MIDI callbacks arrive on a time-critical thread, so queuing must neither allocate nor
        // lock, not even when the ring is full and events are dropped.
        EXPECT_EQ (guard.allocations(), 0);
        EXPECT_EQ (guard.locks(), 0);
    }
    tick();
    // The ring was full of zeros before the 50 top values came. Dropping the oldest instead would
    // have ended at 150.
    EXPECT_FLOAT_EQ (plain ("amount"), 0.0f);

    midi.send (top);
    tick();
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);
}

TEST_F (MidiLearnFixture, TheStartedPumpAppliesValuesFromTheMessageLoop)
{
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    chooseDevice ("keys");
    learn.startPump();
    midi.controller (1, 7, 127);
    // Gives the message loop up to 100 slices of 10 ms and stops as soon as the value has arrived.
    for (int i = 0; i < 100 && plain ("amount") != 150.0f; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);
}

TEST_F (MidiLearnFixture, ShutdownClosesTheDeviceStopsQueuingAndIsSafeTwice)
{
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    chooseDevice ("keys");
    // Kept from before the shutdown, because the fake forgets its callback on closing. It lets the
    // test deliver a message that was already on its way.
    auto* callback = midi.openCallback;
    ASSERT_NE (callback, nullptr);

    learn.shutdown();
    EXPECT_EQ (midi.openCallback, nullptr);
    learn.shutdown();

    callback->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 7, 127));
    tick();
    auto& amount = processor.parameter ("amount");
    amount.beginChangeGesture(); // no listener of the engine is left to hear it
    amount.endChangeGesture();
    EXPECT_FLOAT_EQ (plain ("amount"), 100.0f);
}

TEST (MidiLearnOnAlsa, ControlChangesFromARealSequencerPortMoveTheParameter)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "no ALSA sequencer on this machine";

    testing_support::ScopedSettingsHome home;
    testing_support::TestProcessor processor;
    MidiLearn learn (processor.parameters, processor.stateLock, "Wispel");
    learn.ensureGestures();

    // Opens a virtual port of its own, so the test needs no hardware and finds the port by this
    // name in the refreshed list.
    auto source = juce::MidiOutput::createNewDevice ("Wispel learn test");
    ASSERT_NE (source, nullptr);
    learn.refreshDevices();
    const auto* port = std::find_if (learn.devices.begin(), learn.devices.end(),
                                     [] (const juce::MidiDeviceInfo& d) { return d.name == "Wispel learn test"; });
    ASSERT_NE (port, learn.devices.end());

    // The mapping comes first because it creates the Controller child that the block below copies.
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    {
        const std::scoped_lock lock (processor.stateLock);
        auto tree = processor.parameters.state.getChildWithName ("Controller").createCopy();
        tree.setProperty ("device", port->identifier, nullptr);
        learn.replaceController (tree, false);
    }
    learn.reconcileDevice (learn.selectedDevice());
    ASSERT_EQ (learn.status, "Nothing received");

    source->sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 127));
    // The sequencer delivers on its own thread, so the event may arrive some time after it was
    // sent. This waits up to about a second.
    for (int i = 0; i < 100 && processor.plainValue ("amount") != 150.0f; ++i)
    {
        juce::Thread::sleep (10);
        learn.pumpTick();
    }
    EXPECT_FLOAT_EQ (processor.plainValue ("amount"), 150.0f);
    // source is destroyed before learn, so the input is closed here while the port it listens to
    // still exists.
    learn.shutdown();
}

TEST_F (MidiLearnFixture, EventsFromAnInputThreadReachThePumpWhole)
{
    ASSERT_TRUE (learn.setMapping (mapping ("amount", 7)));
    ASSERT_TRUE (learn.setMapping (mapping ("range", 8)));
    chooseDevice ("keys");

    // No more events than the ring holds, so none is dropped however the threads interleave.
    constexpr int rounds = MidiLearn::ringSize / 2 - 1;
    std::atomic<bool> done{ false };
    std::thread input (
        [&]
        {
            for (int i = 0; i < rounds; ++i)
            {
                midi.controller (1, 7, i % 128);
                midi.controller (1, 8, i % 128);
            }
            // The loop may end on any value up to 127. These last two events give both parameters
            // a known end value, and with them the total still stays within ringSize.
            midi.controller (1, 7, 127);
            midi.controller (1, 8, 127);
            done = true;
        });
    while (! done)
        tick();
    input.join();
    // done can turn true while events are still queued, so one more tick after the join collects
    // them.
    tick();

    EXPECT_FLOAT_EQ (plain ("amount"), 150.0f);
    EXPECT_FLOAT_EQ (plain ("range"), 24.0f);
}

namespace
{
// A processor with one parameter more than the mapping list holds.
class CrowdedProcessor : public testing_support::StubProcessor
{
public:
    static constexpr int count = (int)tamsic::midi::controllerTree::maximumMappings + 1;

    // Static, since it runs while the parameters member is being initialised and needs nothing
    // from the object.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        for (int i = 0; i < count; ++i)
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"p" + juce::String (i), 1},
                                                                "P" + juce::String (i), 0.0f, 1.0f, 0.5f));
        return l;
    }

    juce::AudioProcessorValueTreeState parameters{*this, nullptr, "PARAMETERS", layout()};
    brenn5::RecursivePiMutex stateLock;
};
} // namespace

TEST (MidiLearnFullList, LearningWithEveryMappingInUseEndsSayingNoneWasMade)
{
    CrowdedProcessor processor;
    testing_support::FakeMidiInputs::Devices midi;
    MidiLearn learn{processor.parameters, processor.stateLock, "Wispel",
                    std::make_unique<testing_support::FakeMidiInputs> (midi)};
    midi.plug ("keys");

    std::vector<Mapping> all;
    // Stops one short of the last parameter. The mappings all use CC 1, so the CC 7 sent later
    // matches none of them.
    for (int i = 0; i + 1 < CrowdedProcessor::count; ++i)
        all.push_back (mapping (("p" + juce::String (i)).toRawUTF8(), 1));
    {
        const std::scoped_lock lock (processor.stateLock);
        auto tree = tamsic::midi::serialise (all);
        tree.setProperty ("device", "keys", nullptr);
        learn.replaceController (tree, false);
        learn.synchronise();
    }
    learn.reconcileDevice (learn.selectedDevice());
    // The list has to be accepted in full, otherwise there would be room left and the case below
    // would not arise.
    ASSERT_EQ (learn.mappings().size(), all.size());

    // p512 has to be the last parameter, the only one without a mapping. An already mapped one
    // would just replace its own entry.
    learn.arm ("p512");
    midi.controller (2, 7, 64);
    learn.pumpTick();
    // Unlike a refused controller, a full list ends learning: no other controller could succeed
    // either, so staying armed would be pointless.
    EXPECT_EQ (learn.status, juce::String (MidiLearn::mappingListFull));
    EXPECT_EQ (learn.armedParameter, "");
    EXPECT_EQ (learn.mappings().size(), all.size());
}
