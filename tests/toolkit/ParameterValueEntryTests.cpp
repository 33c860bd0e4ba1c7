/*
 * Drives a value entry bound to the "sensitivity" parameter by calling its mouse, wheel, key and
 * editor handlers directly, then compares the parameter's plain value, the recorded gesture events
 * and the state of the editor. type() replaces the editor's text and pumps the message loop,
 * commitEdit() or a lost focus ends the edit, and the recorder logs what reached the parameter.
 * The event list lasts for a whole test, so tests that move the parameter themselves clear it
 * before they check events.
 */
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "toolkit/HostModifiers.h"
#include "toolkit/ParameterValueEntry.h"

#include <gtest/gtest.h>

namespace
{
using M = juce::ModifierKeys;
using testing_support::MouseEvents;

// Runs the message loop so that queued callbacks and due timers are delivered before the next
// check. Call it on the message thread.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// "sensitivity" runs 0 to 100 in steps of 0.1, default 50.
struct EntryFixture : ::testing::Test
{
    // Declaration order matters: the recorder, the parameter reference and the entry all depend on
    // the processor, and members are destroyed in reverse, so the processor goes last.
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    std::vector<std::string>& events = recorder.events;
    juce::RangedAudioParameter& sensitivity = processor.parameter ("sensitivity");
    std::unique_ptr<brenn5::ui::ParameterValueEntry> entry;
    std::unique_ptr<MouseEvents> mouse;

    EntryFixture() { make (nullptr); }

    void make (tamsic::GuardedUndo* undo)
    {
        entry = std::make_unique<brenn5::ui::ParameterValueEntry> (sensitivity, "Sensitivity", "How keen", undo);
        entry->setBounds (0, 0, 200, 40);
        mouse = std::make_unique<MouseEvents> (*entry);
    }

    // Finds the editor by position, so it has to stay the entry's first child and be a
    // juce::TextEditor.
    juce::TextEditor& editor() { return *dynamic_cast<juce::TextEditor*> (entry->getChildComponent (0)); }

    void type (const juce::String& text)
    {
        editor().setText (text, true);
        pump (10); // the editor reports text changes asynchronously
    }

    // A press with no release: the entry acts on mouseDown alone. The point lies inside the 200 by
    // 40 bounds.
    void click (M mods = MouseEvents::leftButton()) { entry->mouseDown (mouse->press ({50.0f, 20.0f}, mods)); }

    float value() { return processor.plainValue ("sensitivity"); }
};
} // namespace

TEST_F (EntryFixture, ATypedValueIsOneGestureSnappedToTheInterval)
{
    click();
    ASSERT_TRUE (entry->isEditing());
    EXPECT_EQ (editor().getText(), "50.0");
    // 33.333 lies between the steps 33.3 and 33.4 and is nearer the first, so 33.3 is sent.
    type ("33.333");
    EXPECT_TRUE (entry->commitEdit());

    EXPECT_FALSE (entry->isEditing());
    EXPECT_FALSE (editor().isVisible());
    EXPECT_FLOAT_EQ (value(), 33.3f);
    EXPECT_EQ (events, (std::vector<std::string>{"begin sensitivity", "set sensitivity", "end sensitivity"}));
}

TEST_F (EntryFixture, CommitsOnlyPlainNumbersInsideTheRange)
{
    struct Row
    {
        const char* text;
        bool accepted;
        float result;
    };
    // The range is checked before snapping: 100.04 would snap to 100.0 and is still refused.
    // Spaces around a number and exponents are taken (1e2 is 100), while a unit after the number
    // or the word nan refuses the whole text.
    const Row rows[] = {
        {"100", true, 100.0f},  {"100.04", false, 50.0f}, {"0", true, 0.0f},
        {"-0.1", false, 50.0f}, {"1e2", true, 100.0f},    {"12 dB", false, 50.0f},
        {"abc", false, 50.0f},  {"nan", false, 50.0f},    {" 12.5 ", true, 12.5f},
    };

    for (const auto& row : rows)
    {
        sensitivity.setValueNotifyingHost (sensitivity.convertTo0to1 (50.0f));
        entry->beginEdit();
        type (row.text);
        EXPECT_EQ (entry->commitEdit(), row.accepted) << row.text;
        EXPECT_EQ (entry->isEditing(), !row.accepted) << row.text;
        EXPECT_EQ (entry->isErrorShown(), !row.accepted) << row.text;
        EXPECT_FLOAT_EQ (value(), row.result) << row.text;
        // A refused row leaves its editor open; Escape closes it so that the next row begins a new
        // edit.
        entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
}

TEST_F (EntryFixture, NothingIsSentWhenTheValueDoesNotChange)
{
    entry->beginEdit();
    EXPECT_TRUE (entry->commitEdit()) << "the text as it was opened";
    EXPECT_FALSE (entry->isEditing());

    entry->beginEdit();
    type ("50.02"); // snaps to the shown 50.0
    EXPECT_TRUE (entry->commitEdit());
    EXPECT_FALSE (entry->isEditing());
    EXPECT_TRUE (events.empty());
}

TEST_F (EntryFixture, ARefusedValueIsMarkedAndSaysWhatToEnterUntilTheTextChanges)
{
    entry->beginEdit();
    type ("150");
    EXPECT_FALSE (entry->commitEdit());

    const juce::String message ("Invalid value. Enter 0.0 to 100.0");
    EXPECT_TRUE (entry->isErrorShown());
    EXPECT_EQ (editor().getTooltip(), message);
    EXPECT_EQ (entry->getDescription(), message);
    EXPECT_EQ (editor().getText(), "150");

    // The mark stays because the text is the same as the refused one; it goes only when the text
    // differs.
    type ("150");
    EXPECT_TRUE (entry->isErrorShown()) << "the refused text again";
    type ("15");
    EXPECT_FALSE (entry->isErrorShown());
    EXPECT_EQ (editor().getTooltip(), "How keen");
    EXPECT_TRUE (entry->getDescription().isEmpty());
    EXPECT_TRUE (entry->commitEdit());
    EXPECT_FLOAT_EQ (value(), 15.0f);
}

TEST_F (EntryFixture, LosingFocusKeepsAnAcceptedValueAndDropsARefusedOne)
{
    entry->beginEdit();
    type ("150");
    // Calls the focus callback by hand, since the entry is on no window here. Leaving the field
    // acts as a commit, but a refused text is dropped instead of keeping the editor open.
    editor().onFocusLost();
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FALSE (entry->isErrorShown());
    EXPECT_FLOAT_EQ (value(), 50.0f);

    entry->beginEdit();
    type ("70");
    editor().onFocusLost();
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FLOAT_EQ (value(), 70.0f);
}

TEST_F (EntryFixture, EscapeCancelsAnEditAndIsLeftToTheParentOtherwise)
{
    // With no editor open, Return starts an edit. Escape is reported as unhandled in that state,
    // so a parent can still act on it.
    EXPECT_FALSE (entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (entry->isEditing());
    type ("20");
    EXPECT_TRUE (entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FLOAT_EQ (value(), 50.0f);
}

TEST_F (EntryFixture, TheResetClickSetsTheDefaultInOneGesture)
{
    sensitivity.setValueNotifyingHost (sensitivity.convertTo0to1 (80.0f));
    events.clear();

    // Off macOS the Command flag is the Ctrl key.
    click (MouseEvents::leftWith (M::commandModifier));
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FLOAT_EQ (value(), 50.0f);
    EXPECT_EQ (events, (std::vector<std::string>{"begin sensitivity", "set sensitivity", "end sensitivity"}));

    events.clear();
    click (MouseEvents::leftWith (M::commandModifier));
    EXPECT_TRUE (events.empty()) << "already at the default";

    sensitivity.setValueNotifyingHost (sensitivity.convertTo0to1 (80.0f));
    events.clear();
    {
        // The override lasts for this block only. Under it the Command click opens the editor and
        // Alt takes over as the reset click.
        const brenn5::ui::ScopedHostModifiers proTools (true);
        click (MouseEvents::leftWith (M::commandModifier));
        EXPECT_TRUE (entry->isEditing()) << "in Pro Tools Command-click is a plain click";
        entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        click (MouseEvents::leftWith (M::altModifier));
        EXPECT_FLOAT_EQ (value(), 50.0f);
    }

    sensitivity.setValueNotifyingHost (sensitivity.convertTo0to1 (80.0f));
    events.clear();
    // The value is at 80 here, so a reset would have sent events if the disabled entry had taken
    // the click.
    entry->setEnabled (false);
    click (MouseEvents::leftWith (M::commandModifier));
    EXPECT_TRUE (events.empty()) << "disabled";
    entry->setEnabled (true);
    click (M (M::rightButtonModifier));
    EXPECT_FALSE (entry->isEditing()) << "the right button does nothing";
}

TEST_F (EntryFixture, WheelAndArrowStepsAreOneGestureUntilTheHoldTimePasses)
{
    entry->setFeel ({}); // 0.05 of the range, fine 0.01
    const auto t = juce::Time::getCurrentTime();
    for (int i = 0; i < 3; ++i)
        entry->mouseWheelMove (mouse->wheelAt (t + juce::RelativeTime::milliseconds (i * 10)),
                               MouseEvents::notch (0.1f));
    EXPECT_TRUE (entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey, M::shiftModifier, 0)));
    EXPECT_FALSE (entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey, M::altModifier, 0)));
    EXPECT_FALSE (entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey, M::commandModifier, 0)));

    // Three notches and Up move 5 each (0.05 of 100) and Shift-Up moves 1, so 50 + 20 + 1 = 71.
    // That makes five sets inside one begin, with the end still due.
    EXPECT_FLOAT_EQ (value(), 71.0f);
    EXPECT_EQ (recorder.count ("begin sensitivity"), 1);
    EXPECT_EQ (recorder.count ("set sensitivity"), 5);
    EXPECT_EQ (recorder.count ("end sensitivity"), 0);

    // The end is sent from the message loop once the hold time has run out; 600 ms is long enough
    // for that.
    pump (600);
    EXPECT_EQ (recorder.count ("end sensitivity"), 1);

    // Neither of these notches may count: the first comes with the left button down, the second
    // while the editor is open.
    entry->mouseWheelMove (mouse->wheelAt (t + juce::RelativeTime::seconds (5), MouseEvents::leftButton()),
                           MouseEvents::notch (0.1f));
    entry->beginEdit();
    entry->mouseWheelMove (mouse->wheelAt (t + juce::RelativeTime::seconds (6)), MouseEvents::notch (0.1f));
    EXPECT_FLOAT_EQ (value(), 71.0f) << "a held button, then an open editor";
}

TEST_F (EntryFixture, UndoTransactionsOpenOnceForAStepBurstAndUnnamedForAReset)
{
    juce::UndoManager manager;
    brenn5::RecursivePiMutex mutex;
    tamsic::GuardedUndo undo (manager, mutex);
    make (&undo);

    entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (manager.getCurrentTransactionName(), "Adjust value");
    // A name put on the current transaction by hand works as a probe: a new transaction opened by
    // the second step would replace it.
    manager.setCurrentTransactionName ("marker");
    entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (manager.getCurrentTransactionName(), "marker") << "the burst goes on in the same transaction";

    // Ends the burst now instead of waiting for the hold time, so the reset begins a gesture of
    // its own.
    entry->closeGestureAndRepaint();
    click (MouseEvents::leftWith (M::commandModifier));
    EXPECT_EQ (manager.getCurrentTransactionName(), "");
    EXPECT_FLOAT_EQ (value(), 50.0f);
}

TEST_F (EntryFixture, TheEditorLeavesRoomForTheMarkWithoutACaption)
{
    struct Row
    {
        bool caption, error;
        juce::Rectangle<int> bounds;
    };
    // The margins are 5 at the sides and 3 at the bottom: 200 - 2 * 5 = 190, and both 18 + 19 and
    // 3 + 34 end at 37. The error mark takes 16 more from the width (190 - 174), but only without
    // a caption.
    const Row rows[] = {
        {true, false, {5, 18, 190, 19}},
        {true, true, {5, 18, 190, 19}},
        {false, false, {5, 3, 190, 34}},
        {false, true, {5, 3, 174, 34}},
    };

    for (const auto& row : rows)
    {
        entry->captionOnTop = row.caption;
        entry->beginEdit();
        if (row.error)
        {
            type ("500");
            entry->commitEdit();
        }
        // The entry's size stays the same from row to row, so a changed captionOnTop needs a
        // layout asked for by hand.
        entry->resized();
        EXPECT_EQ (editor().getBounds(), row.bounds) << row.caption << row.error;
        entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
}

TEST_F (EntryFixture, ShowsParameterChangesAndFramesARefusalInTheErrorColour)
{
    sensitivity.setValueNotifyingHost (sensitivity.convertTo0to1 (12.0f));
    EXPECT_FLOAT_EQ (entry->getShownValue(), 12.0f);

    const auto frameAt = [this] (int x, int y)
    {
        // paint() is called alone, so the child editor is not in the picture, only what the entry
        // draws itself. The image starts out transparent.
        juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        entry->paint (g);
        return image.getPixelAt (x, y);
    };
    const auto isErrorRed = [] (juce::Colour c) { return c.getAlpha() > 0x60 && c.getRed() > c.getGreen() + 80; };

    for (const bool box : {true, false})
    {
        entry->drawsBox = box;
        // The box's top frame line, or the inset ring.
        const auto x = 100, y = box ? 0 : 2;
        EXPECT_FALSE (isErrorRed (frameAt (x, y))) << box;
        entry->beginEdit();
        type ("500");
        entry->commitEdit();
        EXPECT_TRUE (isErrorRed (frameAt (x, y))) << box;
        entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
}

TEST_F (EntryFixture, AnOwnerCancelsADraftWithoutSendingOrKeepingItsError)
{
    entry->beginEdit();
    type ("500");
    EXPECT_FALSE (entry->commitEdit());
    ASSERT_TRUE (entry->isErrorShown());

    entry->cancelEdit();
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FALSE (entry->isErrorShown());
    EXPECT_FALSE (editor().isVisible());
    EXPECT_TRUE (entry->getDescription().isEmpty());
    EXPECT_TRUE (events.empty());

    // The next edit starts from the value again, not from the dropped draft.
    entry->beginEdit();
    EXPECT_EQ (editor().getText(), "50.0");
}

TEST_F (EntryFixture, RecolouringReachesTheOpenEditorAndThePaintedBox)
{
    const juce::Colour box{0xff0b1015}, text{0xfff2f5f8}, accent{0xff7ed4e6};
    entry->beginEdit();
    entry->setColours (box, text, accent);

    EXPECT_EQ (editor().findColour (juce::TextEditor::backgroundColourId), box);
    EXPECT_EQ (editor().findColour (juce::TextEditor::textColourId), text);
    // 0x4c is 76 of 255, about 30 percent. The cast picks the overload that takes an 8-bit alpha
    // rather than a float fraction.
    EXPECT_EQ (editor().findColour (juce::TextEditor::highlightColourId), accent.withAlpha ((juce::uint8)0x4c));
    EXPECT_EQ (editor().findColour (juce::CaretComponent::caretColourId), accent);
    EXPECT_EQ (editor().findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);

    entry->cancelEdit();
    juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    entry->paint (g);
    // Left of the value text, below the caption: plain box fill.
    EXPECT_EQ (image.getPixelAt (4, 30), box);
}
