/*
 * Drives a ControllerSheet through its public calls, keys and mouse presses without a display, and
 * checks both what the sheet shows and what the learn engine holds. The sheet works from a cached
 * copy of the mappings and catches up with the engine on a timer tick, which the tests trigger by
 * calling timerCallback themselves. A change made directly on the engine is therefore expected in
 * the sheet only after a tick, a refresh or an opening. BusyLock keeps the processor's state lock
 * taken to test the case where that copy cannot be renewed.
 */
#include "tests/controller/SheetFixture.h"
#include "toolkit/FeelSlider.h"

#include <condition_variable>
#include <thread>

using namespace controller_test;

namespace
{
// Holds a lock on another thread until it goes, as a host saving its state would.
class BusyLock
{
public:
    // Returns only once the other thread owns the lock, so the code after it is sure to meet a
    // taken lock.
    explicit BusyLock (brenn5::RecursivePiMutex& lock)
        : holder (
              [this, &lock]
              {
                  const std::scoped_lock held (lock);
                  std::unique_lock state (mutex);
                  taken = true;
                  changed.notify_all();
                  // Waiting gives up the inner mutex, which lets the constructor see taken, while
                  // the outer lock stays held. The predicate guards against a spurious wake-up.
                  changed.wait (state, [this] { return released; });
              })
    {
        std::unique_lock state (mutex);
        changed.wait (state, [this] { return taken; });
    }

    // The flag is set under the mutex so that the holder cannot miss it between its check and its
    // wait. Joining means the lock is free again when the destructor returns.
    ~BusyLock()
    {
        {
            const std::scoped_lock state (mutex);
            released = true;
        }
        changed.notify_all();
        holder.join();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool taken = false, released = false;
    // Declared last because the thread starts at once and uses the mutex, the condition and the
    // flags, which must be constructed before it.
    std::thread holder;
};

// Covers each ordering rule: zeta comes first in the layout but last by name, b1 and b2 have names
// that differ only in case, and hidden cannot be automated.
juce::AudioProcessorValueTreeState::ParameterLayout namedLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto add = [&] (const char* id, const char* name, bool automatable = true)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{id, 1}, name, juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
            juce::AudioParameterFloatAttributes().withAutomatable (automatable)));
    };
    add ("zeta", "Zeta");
    add ("b1", "beta");
    add ("hidden", "Hidden", false);
    add ("b2", "Beta");
    add ("alpha", "Alpha");
    return layout;
}
} // namespace

TEST (ControllerSheet, ListsAutomatableParametersMappedFirstThenByNameWithEqualNamesInProcessorOrder)
{
    Sheet s (namedLayout());
    ASSERT_TRUE (s.learn.setMapping (mapping ("zeta", 7)));
    s.sheet.open();

    // zeta leads because it is mapped, b1 precedes b2 because it was added first, and hidden is
    // left out.
    EXPECT_EQ (s.rowIds(), (juce::StringArray{"zeta", "alpha", "b1", "b2"}));
    EXPECT_TRUE (s.sheet.getRows()[0].mapped);
    EXPECT_EQ (s.sheet.getRows()[0].mapping, mapping ("zeta", 7));
    EXPECT_FALSE (s.sheet.getRows()[1].mapped);
    EXPECT_EQ (s.sheet.getRows()[1].mapping, mapping ("", 0)) << "an unmapped row carries the empty mapping";
    EXPECT_EQ (s.sheet.getNameForRow (2), "beta");
    // There are four rows, so index 4 is one past the end and must give an empty name.
    EXPECT_EQ (s.sheet.getNameForRow (4), "");
}

TEST (ControllerSheet, SearchMatchesNamesAndIdsIgnoringCase)
{
    struct Case
    {
        const char* query;
        juce::StringArray ids;
    };
    const Case cases[] = {
        {"band", {"bandHi", "bandLo"}}, // "Band High" sorts before "Band Low"
        {"bandlo", {"bandLo"}},         // matches the ID only
        {"  TRIM ", {"attackTrim", "releaseTrim"}},
        {"nothing like it", {}},
    };

    Sheet s;
    s.sheet.open();
    // This counts the rows of the product's own layout, so adding or removing an automatable
    // parameter there changes the number.
    ASSERT_EQ (s.sheet.getRows().size(), 18u);

    for (const auto& c : cases)
    {
        s.sheet.getField (Field::search).setText (c.query, false);
        // The text was set without a notification, so the filter has to be run by hand.
        s.sheet.filterRows();
        EXPECT_EQ (s.rowIds(), c.ids) << c.query;
    }
}

TEST (ControllerSheet, ABusyStateLockKeepsTheCachedMappingsUntilTheNextFreeTick)
{
    Sheet s;
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    s.sheet.open();
    s.sheet.selectParameter ("amount");
    // Goes to the engine after the sheet has read its mappings, so the sheet's copy now lacks
    // range.
    ASSERT_TRUE (s.learn.setMapping (mapping ("range", 8)));

    {
        const BusyLock busy (s.processor.stateLock);
        // The forced pass cannot take the lock, so it must neither block nor empty the list: it
        // keeps the one mapping it knew, and the selection with it.
        s.sheet.refresh (true);
        EXPECT_EQ (s.sheet.getMappingCache(), std::vector<Mapping>{mapping ("amount", 7)});
        EXPECT_EQ (s.rowIds()[0], "amount") << "a forced pass still rebuilds the rows, from the cache";
        EXPECT_FALSE (s.sheet.getRows()[1].mapped);
        EXPECT_EQ (s.sheet.getSelectedId(), "amount");
    }

    // The lock went with the block above, so this tick can read both mappings.
    s.sheet.timerCallback();
    EXPECT_EQ (s.sheet.getMappingCache(), (std::vector<Mapping>{mapping ("amount", 7), mapping ("range", 8)}));
    EXPECT_TRUE (s.sheet.getRows()[1].mapped);
    EXPECT_EQ (s.sheet.getSelectedId(), "") << "a changed mapping list clears the selection";
}

TEST (ControllerSheet, EscapeClosesTabPassesAndEveryOtherKeyIsConsumed)
{
    struct Case
    {
        juce::KeyPress key;
        bool handled;
        bool closes;
    };
    // Only a bare Escape closes; with Shift it is consumed like an ordinary key. Tab is reported
    // as unhandled, with or without Shift, so that it can still move the focus.
    const Case cases[] = {
        {juce::KeyPress (juce::KeyPress::escapeKey), true, true},
        {juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), true, false},
        {juce::KeyPress (juce::KeyPress::tabKey), false, false},
        {juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), false, false},
        {juce::KeyPress ('a', {}, 'a'), true, false},
        {juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z'), true, false},
        {juce::KeyPress (juce::KeyPress::spaceKey), true, false},
    };

    Sheet s;
    auto closes = 0;
    s.sheet.onClose = [&] { ++closes; };
    for (const auto& c : cases)
    {
        // The Escape case leaves the sheet closed, so it is opened again for each key.
        s.sheet.open();
        EXPECT_EQ (s.sheet.keyPressed (c.key), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (s.sheet.isVisible(), !c.closes) << c.key.getTextDescription();
        EXPECT_TRUE (s.sheet.keyStateChanged (true));
    }
    // One key in the table closes the sheet, so a count above one would mean that another key, or
    // opening, also reported a close.
    EXPECT_EQ (closes, 1);
}

TEST (ControllerSheet, ReturnInANumberFieldAppliesAndEscapeInAnyFieldCloses)
{
    Sheet s;
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    s.sheet.open();
    s.sheet.selectParameter ("amount");
    auto& cc = s.sheet.getField (Field::cc);
    cc.setText ("12", false);
    cc.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Lets the message loop run first, so that anything the key press posted has been delivered
    // before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (s.learn.mappings(), std::vector<Mapping>{mapping ("amount", 12)});
    EXPECT_EQ (s.sheet.getEditMessage(), "Mapping updated.");

    for (const auto field : {Field::search, Field::cc, Field::channel, Field::from, Field::to})
    {
        s.sheet.open();
        s.sheet.getField (field).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (s.sheet.isVisible());
    }
}

TEST (ControllerSheet, ClosingCancelsLearningStopsTheTimerAndKeepsTheSheetForTheNextOpening)
{
    Sheet s;
    s.sheet.open();
    EXPECT_EQ (s.sheet.getParentComponent(), &s.editor);
    EXPECT_EQ (s.sheet.getBounds(), s.editor.getLocalBounds());
    EXPECT_TRUE (s.sheet.isVisible());
    EXPECT_EQ (s.sheet.getTimerInterval(), 100);

    s.sheet.learnParameter ("range");
    click (s.sheet.getWord (Word::close));
    EXPECT_FALSE (s.sheet.isVisible());
    EXPECT_FALSE (s.sheet.isTimerRunning());
    // Asks the engine and not the sheet: a parameter left armed behind a closed sheet would be
    // bound by the next controller that moves.
    EXPECT_EQ (s.learn.armedParameter, "");
    EXPECT_EQ (s.sheet.getParentComponent(), &s.editor);

    s.sheet.open();
    EXPECT_TRUE (s.sheet.isVisible());
}

TEST (ControllerSheet, APressOnTheBackdropClosesAndOneInsideThePanelDoesNot)
{
    Sheet s;
    s.sheet.open();
    const auto panel = s.sheet.getLayout().panelArea;
    ASSERT_FALSE (panel.isEmpty());
    testing_support::MouseEvents mouse (s.sheet);

    s.sheet.mouseDown (mouse.press (panel.getCentre().toFloat()));
    EXPECT_TRUE (s.sheet.isVisible());
    // Relies on the panel leaving a margin at the editor's top left corner.
    s.sheet.mouseDown (mouse.press ({2.0f, 2.0f}));
    EXPECT_FALSE (s.sheet.isVisible());
}

TEST (ControllerSheet, LearningArmsSelectsAndShowsTheBindingFromTheDeviceWithinOneTick)
{
    Sheet s;
    s.plug ("keys");
    s.sheet.open();
    s.sheet.chooseDevice ("keys");
    s.sheet.refresh (false);

    s.sheet.learnParameter ("range");
    EXPECT_EQ (s.sheet.getArmedId(), "range");
    EXPECT_EQ (s.sheet.getSelectedId(), "range");
    EXPECT_EQ (s.sheet.getStatusText(), "Listening: move a controller");
    EXPECT_EQ (s.sheet.getListBox().getSelectedRow(), s.rowIds().indexOf ("range"));

    // Channel 2, controller 21, value 64. The engine has to take the message in its own tick
    // before the sheet's tick can show the binding, so the next two calls cannot change places.
    s.midi.controller (2, 21, 64);
    s.learn.pumpTick();
    s.sheet.timerCallback();
    EXPECT_EQ (s.sheet.getArmedId(), "");
    EXPECT_EQ (s.sheet.getMappingCache(), std::vector<Mapping>{mapping ("range", 21, 2)});
    EXPECT_EQ (s.rowIds()[0], "range");
    EXPECT_EQ (s.sheet.getStatusText(), "Bound: CC 21, channel 2");

    s.sheet.learnParameter ("amount");
    s.sheet.cancelLearning();
    EXPECT_EQ (s.sheet.getArmedId(), "");
    EXPECT_EQ (s.sheet.getStatusText(), "Nothing received");

    // An unknown ID must not reach the engine as an armed parameter, and it leaves no row
    // selected.
    s.sheet.learnParameter ("no such parameter");
    EXPECT_EQ (s.sheet.getArmedId(), "");
    EXPECT_EQ (s.sheet.getSelectedId(), "");
}

TEST (ControllerSheet, OpeningWithAnArmedParameterShowsItsRowSelectedAndArmed)
{
    Sheet s;
    // Armed before the sheet opens, so open itself has to pick it up, without a tick.
    s.learn.arm ("speed");
    s.sheet.open();
    EXPECT_EQ (s.sheet.getArmedId(), "speed");
    EXPECT_EQ (s.sheet.getSelectedId(), "speed");

    // As the editor's "Learn controller" item does it: open first, then arm.
    s.sheet.close();
    s.sheet.open();
    s.learn.arm ("output");
    s.sheet.timerCallback();
    EXPECT_EQ (s.sheet.getArmedId(), "output");
    EXPECT_EQ (s.sheet.getSelectedId(), "output");
}

TEST (ControllerSheet, RemovingTheArmedParametersMappingDisarmsItAndKeepsTheDevice)
{
    Sheet s;
    s.plug ("keys");
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    ASSERT_TRUE (s.learn.setMapping (mapping ("range", 8)));
    s.sheet.open();
    s.sheet.chooseDevice ("keys");
    s.sheet.learnParameter ("amount");

    // The key handlers take a row number, which is looked up by ID each time because mapped rows
    // move to the top.
    s.sheet.deleteKeyPressed (s.rowIds().indexOf ("amount"));
    EXPECT_EQ (s.learn.mappings(), std::vector<Mapping>{mapping ("range", 8)});
    EXPECT_EQ (s.learn.armedParameter, "");
    EXPECT_EQ (s.sheet.getArmedId(), "");
    EXPECT_EQ (s.learn.status, "Mapping removed");
    EXPECT_EQ (s.learn.selectedDevice(), "keys");
    // No tick has run since the removal, so the sheet must renew its copy as part of deleting.
    EXPECT_EQ (s.sheet.getMappingCache(), s.learn.mappings());

    // Delete on an unmapped row removes nothing; Return learns.
    s.sheet.deleteKeyPressed (s.rowIds().indexOf ("speed"));
    EXPECT_EQ (s.learn.mappings().size(), 1u);
    s.sheet.returnKeyPressed (s.rowIds().indexOf ("speed"));
    EXPECT_EQ (s.learn.armedParameter, "speed");
}

TEST (ControllerSheet, OpeningEndsTheEditorsOpenKnobStepGestures)
{
    Sheet s;
    brenn5::ui::FeelSlider knob;
    knob.setRange (0.0, 10.0, 1.0);
    s.editor.addAndMakeVisible (knob);
    knob.applyGridSteps (1, false);
    // Without a gesture open at this point, the check after opening would pass whatever open did.
    ASSERT_TRUE (knob.isStepGestureOpen());

    s.sheet.open();
    EXPECT_FALSE (knob.isStepGestureOpen());
    s.editor.removeChildComponent (&knob);
}

TEST (ControllerSheet, RowsCarryTheirFlagsWordsAndTexts)
{
    Sheet s;
    s.plug ("keys");
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 1, 0, 0.0f, 1.0f, true)));
    ASSERT_TRUE (s.learn.setMapping (mapping ("range", 9)));
    s.sheet.open();
    s.sheet.learnParameter ("bypass");

    auto& list = s.sheet.getListBox();
    // Looks the row up afresh on each call, since the list may reuse or reorder its components.
    // The result is null for a row that is not on screen, hence the assertions below.
    const auto row = [&] (const char* id)
    { return dynamic_cast<ControllerSheet::Row*> (list.getComponentForRowNumber (s.rowIds().indexOf (id))); };
    ASSERT_NE (row ("amount"), nullptr);
    ASSERT_NE (row ("bypass"), nullptr);

    auto* amount = row ("amount");
    // Of the two mapped rows, amount sorts before range, so range is the last mapped one.
    EXPECT_FALSE (amount->lastMapped);
    EXPECT_TRUE (row ("range")->lastMapped);
    // The fine controller is the coarse one plus 32: 1 + 32 = 33.
    EXPECT_EQ (amount->getTooltip(),
               juce::String::fromUTF8 (u8"Amount — 14-bit: CC 1 coarse with CC 33 fine; select to edit"));
    EXPECT_EQ (row ("range")->getTooltip(), juce::String::fromUTF8 (u8"Range — select to edit its mapping"));
    EXPECT_EQ (amount->removeWord.getTitle(), "Remove mapping for Amount");
    EXPECT_FALSE (amount->learnWord.isVisible()) << "words show only on a selected, armed or hovered row";

    auto* bypass = row ("bypass");
    // The device is plugged in but was not chosen, so the armed row waits.
    EXPECT_TRUE (bypass->armed && bypass->selected && bypass->waiting) << "armed with no device chosen";
    EXPECT_EQ (bypass->getTooltip(), juce::String::fromUTF8 (u8"Bypass — choose Learn, then move a hardware control"));
    EXPECT_TRUE (bypass->cancelWord.isVisible());
    EXPECT_FALSE (bypass->learnWord.isVisible());
    // bypass has no mapping, so there is nothing to remove.
    EXPECT_FALSE (bypass->removeWord.isEnabled());

    // A press on a row selects it; its Learn word learns.
    testing_support::MouseEvents mouse (*row ("range"));
    row ("range")->mouseDown (mouse.press ({5.0f, 5.0f}));
    EXPECT_EQ (s.sheet.getSelectedId(), "range");
    // Selecting the row is what brings up its Learn word, so the press has to come before the
    // click.
    ASSERT_TRUE (row ("range")->learnWord.isVisible());
    click (row ("range")->learnWord);
    EXPECT_EQ (s.learn.armedParameter, "range");

    click (row ("range")->cancelWord);
    EXPECT_EQ (s.learn.armedParameter, "");
}
