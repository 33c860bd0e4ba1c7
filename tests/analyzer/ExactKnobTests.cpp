/*
 * Checks a knob made of a slider and a value box that edit one parameter. Values go out through
 * the box's text conversion, which adds the unit and any display shift, and come back through its
 * parser. Mouse and key events are passed straight to the slider or the box, and the recorder
 * lists the begin, set and end calls that reach the parameter. Much of the file guards one rule:
 * each begin gets exactly one end, whichever of the two controls is interrupted, and by whatever.
 */
#include "analyzer/ExactKnob.h"

#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "toolkit/ControllerContext.h"

#include <gtest/gtest.h>

using testing_support::MouseEvents;
using wispel::ui::ExactKnob;

namespace
{
using M = juce::ModifierKeys;

// Runs the message loop for a while so that posted messages, such as a text editor's change
// notice, are delivered before the test goes on.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

brenn5::ui::FeelSpec linearFeel (double coarse)
{
    brenn5::ui::FeelSpec spec;
    spec.kind = 1;
    spec.coarseStep = coarse;
    // A fine step is a fifth of a coarse one: the knobs below use 5 and 1.
    spec.fineStep = coarse / 5.0;
    return spec;
}

struct KnobFixture : ::testing::Test
{
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    // A reference to the recorder's own list, so clearing it also restarts what the recorder
    // counts.
    std::vector<std::string>& events = recorder.events;

    // Builds a side-by-side knob of 140 by 44, visible so that a test can hide it. The knob is
    // tied to the fixture's processor, and the returned pointer dies with the test body, before
    // the fixture does. The slider's tip is set here because the box's tooltip is built from it.
    std::unique_ptr<ExactKnob> make (const char* id, double reset = 0.0)
    {
        auto knob = std::make_unique<ExactKnob> (processor.state, id, "KNOB", reset, linearFeel (5.0), true);
        knob->setBounds (0, 0, 140, 44);
        knob->setVisible (true);
        knob->getSlider().setTooltip ("KNOB tip");
        return knob;
    }

    juce::TextEditor& editorOf (ExactKnob& knob)
    {
        return *dynamic_cast<juce::TextEditor*> (knob.getValueBox().getChildComponent (0));
    }

    void type (ExactKnob& knob, const juce::String& text)
    {
        editorOf (knob).setText (text, true);
        pump (10);
    }

    float value (const char* id) { return processor.plainValue (id); }
};
} // namespace

TEST_F (KnobFixture, ShowsTheStoredValueWithItsUnitAndDisplayShift)
{
    // The absolute threshold is shown 38 lower than it is stored: -30 reads -68.00. Values that
    // round to nothing lose their sign, so -0.004 reads 0.00 and not -0.00.
    const struct
    {
        const char* id;
        float stored;
        const char* text;
    } cases[] = {
        {"absThreshold", -30.0f, "-68.00 dBFS"},
        {"absThreshold", -60.0f, "-98.00 dBFS"},
        {"absThreshold", 0.0f, "-38.00 dBFS"},
        {"thresholdOffset", -0.004f, "0.00 dB"},
        {"thresholdOffset", 0.004f, "0.00 dB"},
        {"thresholdOffset", -12.0f, "-12.00 dB"},
        {"range", 6.0f, "6.00 dB"},
        {"output", -0.5f, "-0.50 dB"},
        {"channelLink", 100.0f, "100.00 %"},
        {"attackTrim", -50.0f, "-50.00 %"},
        {"sensitivity", 50.0f, "50.00 %"},
        {"releaseTrim", 0.25f, "0.25 %"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (make (c.id)->getValueBox().valueToText (c.stored), c.text) << c.id << " " << c.stored;
}

TEST_F (KnobFixture, ReadsTypedTextBackIntoStoredUnits)
{
    const struct
    {
        const char* id;
        const char* text;
        // Empty where the text must be refused. The unit may be left out, and case and outer
        // spaces do not matter, but a wrong unit is an error: dB is not accepted for dBFS.
        // Accepted text has the display shift taken off again, -50 + 38 = -12.
        std::optional<float> stored;
    } cases[] = {
        {"absThreshold", "-50 dBFS", -12.0f},
        {"absThreshold", "-50", -12.0f},
        {"absThreshold", " -68.00 dbfs ", -30.0f},
        {"absThreshold", "-50 dB", std::nullopt},
        {"thresholdOffset", "3 dB", 3.0f},
        {"thresholdOffset", "3 dBFS", std::nullopt},
        {"channelLink", "50 %", 50.0f},
        {"channelLink", "50%", 50.0f},
        {"channelLink", "half", std::nullopt},
        {"sensitivity", "", std::nullopt},
    };

    for (const auto& c : cases)
    {
        const auto parsed = make (c.id)->getValueBox().textToValue (c.text);
        // Stops here on a mismatch, since the lines below read both values.
        ASSERT_EQ (parsed.has_value(), c.stored.has_value()) << c.id << " \"" << c.text << "\"";
        if (parsed.has_value())
        {
            EXPECT_FLOAT_EQ (*parsed, *c.stored) << c.id << " \"" << c.text << "\"";
        }
    }
}

TEST_F (KnobFixture, TypingMinus50DbfsStoresMinus12InOneGesture)
{
    auto knob = make ("absThreshold", -30.0);
    MouseEvents box (knob->getValueBox());
    // A click opens the editor with the shown text in it, unit included.
    knob->getValueBox().mouseDown (box.press ({20.0f, 10.0f}));
    ASSERT_TRUE (knob->getValueBox().isEditing());
    EXPECT_EQ (editorOf (*knob).getText(), "-68.00 dBFS");

    type (*knob, "-50 dBFS");
    EXPECT_TRUE (knob->getValueBox().commitEdit());
    EXPECT_FLOAT_EQ (value ("absThreshold"), -12.0f);
    EXPECT_EQ (events, (std::vector<std::string>{"begin absThreshold", "set absThreshold", "end absThreshold"}));

    // Outside the shown range the box says what to enter.
    knob->getValueBox().beginEdit();
    // -30 dBFS would be stored as 8, above the top of 0. The commit is refused and the message
    // gives the limits in shown units, not stored ones.
    type (*knob, "-30 dBFS");
    EXPECT_FALSE (knob->getValueBox().commitEdit());
    EXPECT_TRUE (knob->getValueBox().isErrorShown());
    EXPECT_EQ (knob->getValueBox().getDescription(), "Invalid value. Enter -98.00 dBFS to -38.00 dBFS");
}

TEST_F (KnobFixture, TheResetReturnsToTheKnobsOwnValueAfterTheAttachment)
{
    // 20 is not the parameter's default (50): the attachment would have put that in.
    auto knob = make ("sensitivity", 20.0);
    auto& slider = knob->getSlider();
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    // A JUCE slider attachment sets the double-click value to the parameter's default when it is
    // made, so the knob's own reset has to be set after it.
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 20.0);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider.getProperties()[brenn5::ui::controllerParameterProperty].toString(), "sensitivity");

    MouseEvents mouse (slider);
    // The 2 is the click count. The reset has to reach the host as one complete gesture, like any
    // other edit.
    slider.mouseDoubleClick (mouse.press ({20.0f, 20.0f}, MouseEvents::leftButton(), 2));
    EXPECT_FLOAT_EQ (value ("sensitivity"), 20.0f);
    EXPECT_EQ (recorder.count ("begin sensitivity"), 1);
    EXPECT_EQ (recorder.count ("end sensitivity"), 1);
}

TEST_F (KnobFixture, ARightClickDuringADragEndsTheDragWhereItWas)
{
    auto knob = make ("channelLink", 100.0);
    auto& slider = knob->getSlider();
    slider.setBounds (0, 0, 42, 44);
    processor.parameter ("channelLink").setValueNotifyingHost (0.5f);
    // Drops the event made by setting the start value, so that the counts cover just the drag.
    events.clear();

    MouseEvents mouse (slider);
    slider.mouseDown (mouse.press ({21.0f, 22.0f}));
    slider.mouseDrag (mouse.drag ({21.0f, 2.0f}));
    const auto dragged = value ("channelLink");
    EXPECT_GT (dragged, 50.0f);
    EXPECT_EQ (recorder.count ("end channelLink"), 0);

    // The old size is the position of the first event the right click causes. The size check after
    // the press must pass before that position may be read.
    const auto before = events.size();
    slider.mouseDown (mouse.press ({21.0f, 2.0f}, M (M::rightButtonModifier)));
    ASSERT_GT (events.size(), before);
    EXPECT_EQ (events[before], "end channelLink") << "the drag ends before the right button is handled";
    EXPECT_FLOAT_EQ (value ("channelLink"), dragged);
    EXPECT_FALSE (slider.isPressActive());

    // The left button's late release and further drags change nothing.
    slider.mouseDrag (mouse.drag ({21.0f, 40.0f}));
    slider.mouseUp (mouse.release ({21.0f, 40.0f}));
    EXPECT_FLOAT_EQ (value ("channelLink"), dragged);
    // Counts are compared with each other because what matters is that no gesture is left open or
    // ended twice.
    EXPECT_EQ (recorder.count ("begin channelLink"), recorder.count ("end channelLink"));
}

TEST_F (KnobFixture, OnlyOneOfSliderAndBoxHoldsAGesture)
{
    auto knob = make ("channelLink", 100.0);
    auto& slider = knob->getSlider();
    auto& box = knob->getValueBox();
    MouseEvents boxMouse (box);
    MouseEvents sliderMouse (slider);

    // A wheel burst on the slider is still open when the box is clicked: it ends at once.
    slider.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // The key press has moved the value one coarse step, from 100 to 95, and left its gesture open
    // for further steps.
    ASSERT_TRUE (slider.isStepGestureOpen());
    box.mouseDown (boxMouse.press ({20.0f, 10.0f}));
    EXPECT_FALSE (slider.isStepGestureOpen());
    EXPECT_EQ (recorder.count ("end channelLink"), 1);
    ASSERT_TRUE (box.isEditing());

    // Starting a drag while the box is editing closes it without committing what was typed.
    type (*knob, "20");
    // Pressing the slider drops the typed 20, so the value is still the 95 left by the key step.
    // The press itself moves nothing.
    slider.mouseDown (sliderMouse.press ({21.0f, 22.0f}));
    EXPECT_FALSE (box.isEditing());
    EXPECT_FALSE (editorOf (*knob).isVisible());
    EXPECT_FLOAT_EQ (value ("channelLink"), 95.0f);
    slider.mouseUp (sliderMouse.release ({21.0f, 22.0f}));

    // Box steps end the slider's drag first.
    slider.mouseDown (sliderMouse.press ({21.0f, 22.0f}));
    slider.mouseDrag (sliderMouse.drag ({21.0f, 30.0f}));
    ASSERT_TRUE (slider.isPressActive());
    // The step in the box first closes the drag the slider still holds, then opens a gesture of
    // its own. That one has to be closed by hand below before begins and ends can match.
    box.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_FALSE (slider.isPressActive());
    box.closeGestureAndRepaint();
    EXPECT_EQ (recorder.count ("begin channelLink"), recorder.count ("end channelLink"));
}

TEST_F (KnobFixture, HidingTheKnobEndsAHeldDrag)
{
    auto knob = make ("attackTrim");
    auto& slider = knob->getSlider();
    MouseEvents mouse (slider);
    slider.mouseDown (mouse.press ({21.0f, 22.0f}));
    slider.mouseDrag (mouse.drag ({21.0f, 10.0f}));
    const auto dragged = value ("attackTrim");
    ASSERT_EQ (recorder.count ("end attackTrim"), 0);

    // No release is sent: hiding alone must close the gesture, and the value stays where the drag
    // left it.
    knob->setVisible (false);
    EXPECT_EQ (recorder.count ("end attackTrim"), 1);
    EXPECT_FLOAT_EQ (value ("attackTrim"), dragged);
    EXPECT_FALSE (slider.isPressActive());
}

TEST_F (KnobFixture, AStoredKnobIsDimmedAndSaysSoUntilLaidOutAgain)
{
    auto knob = make ("thresholdOffset");
    knob->setStored (true, "Used in Relative.");
    // Alpha is kept in 8 bits.
    EXPECT_NEAR (knob->getSlider().getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_NEAR (knob->getValueBox().getAlpha(), 0.65f, 1.0f / 255.0f);
    EXPECT_EQ (knob->getValueBox().getTooltip(), "KNOB tip Stored: Used in Relative.");
    EXPECT_EQ (knob->captionText(), juce::String::fromUTF8 ("KNOB \xc2\xb7 STORED"));
    // Stored dims the knob but does not lock it, so a value can be prepared for the mode that uses
    // it.
    EXPECT_TRUE (knob->getSlider().isEnabled());

    // Layout rebuilds the box's tooltip from the slider's and so loses the note, though the knob
    // stays stored. Whoever lays the knob out has to call setStored again to bring the note back.
    knob->resized();
    EXPECT_EQ (knob->getValueBox().getTooltip(), "KNOB tip");
    EXPECT_TRUE (knob->isStored());

    // The note passed with false is not shown.
    knob->setStored (false, "Used in Relative.");
    EXPECT_FLOAT_EQ (knob->getSlider().getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (knob->getValueBox().getAlpha(), 1.0f);
    EXPECT_EQ (knob->captionText(), "KNOB");
}

TEST_F (KnobFixture, LaysOutSideBySideOrStackedAtItsScale)
{
    const struct
    {
        bool sideBySide;
        float scale;
        // Side by side, the slider takes 42 px times the scale, at most the full width: at 3 it
        // would need 126 and gets all 100, leaving the caption and box no width. The box is
        // centred in the height below the caption: at 2, (88 - 30 - 48) / 2 = 5 puts it at 35.
        // Stacked, caption and box are placed first and the slider gets what remains, which at a
        // height of 30 is nothing.
        juce::Rectangle<int> bounds, slider, caption, box;
        // The box's own scale is held between 0.75 and 2.5, so its text keeps a usable size: 10.5
        // px at a knob scale of 0.5, 35 px at 3.
        float boxScale;
    } cases[] = {
        {true, 1.0f, {0, 0, 140, 44}, {0, 0, 42, 44}, {42, 0, 98, 15}, {42, 17, 98, 24}, 1.0f},
        {true, 2.0f, {0, 0, 280, 88}, {0, 0, 84, 88}, {84, 0, 196, 30}, {84, 35, 196, 48}, 2.0f},
        {true, 0.5f, {0, 0, 30, 22}, {0, 0, 21, 22}, {21, 0, 9, 8}, {21, 9, 9, 12}, 0.75f},
        {true, 3.0f, {0, 0, 100, 132}, {0, 0, 100, 132}, {100, 0, 0, 45}, {100, 52, 0, 72}, 2.5f},
        {false, 1.0f, {0, 0, 120, 80}, {0, 15, 120, 41}, {0, 0, 120, 15}, {10, 56, 100, 24}, 1.0f},
        {false, 1.0f, {0, 0, 60, 30}, {0, 15, 60, 0}, {0, 0, 60, 15}, {0, 15, 60, 15}, 1.0f},
    };

    for (const auto& c : cases)
    {
        ExactKnob knob (processor.state, "sensitivity", "SENSE", 50.0, linearFeel (5.0), c.sideBySide);
        // The scale is set before the bounds because the layout reads it.
        knob.scale = c.scale;
        knob.setBounds (c.bounds);
        knob.resized();
        EXPECT_EQ (knob.getSlider().getBounds(), c.slider) << c.scale;
        EXPECT_EQ (knob.getCaptionArea(), c.caption) << c.scale;
        EXPECT_EQ (knob.getValueBox().getBounds(), c.box) << c.scale;
        EXPECT_FLOAT_EQ (knob.getValueBox().scale, c.boxScale) << c.scale;
        EXPECT_FLOAT_EQ (editorOf (knob).getFont().getHeight(), 14.0f * c.boxScale) << c.scale;
    }
}
