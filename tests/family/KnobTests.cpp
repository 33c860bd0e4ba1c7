/*
 * Drives a knob the way a user and a host would and checks what comes back: the picture frame, the
 * layout, the text box and the gestures logged on the processor. The fixture's make builds a knob
 * on one parameter of a shared processor, and the tests feed made-up mouse, wheel and key events
 * straight to its slider. The recorder logs begin, set and end entries per parameter, and the
 * tests count them since the last clear. Wheel and key steps leave a gesture open, so the tests
 * call endInteraction before they count its end.
 */
#include "family/Knob.h"
#include "tests/family/FamilyProcessor.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/InkRows.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/SavePng.h"

#include <gtest/gtest.h>

#include <limits>

using tamsic::family::Knob;
using tamsic::family::KnobSlider;
using tamsic::family::KnobSpec;
using tamsic::family::Theme;
using testing_support::MouseEvents;
using M = juce::ModifierKeys;

namespace
{
// The rest of the spec keeps its defaults, and the expected bounds below rely on them: caption and
// value rows are shown.
KnobSpec specOf (int px)
{
    KnobSpec spec;
    spec.px = px;
    return spec;
}

struct KnobFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the knob goes first, while its parent and the
    // processor's state still exist.
    testing_support::FamilyProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    // An alias of the recorder's own list: clearing it restarts recorder.count from zero.
    std::vector<std::string>& events = recorder.events;
    juce::Component parent;
    std::unique_ptr<Knob> knob;

    KnobFixture() { parent.setBounds (0, 0, 400, 300); }

    // Replaces the fixture's knob, so a reference from an earlier call dangles after the next one.
    // Parameter values live in the processor and carry over.
    Knob& make (const char* id, int px = 60)
    {
        // The assignment below would build the new knob before destroying the old one, leaving two
        // knobs on the same state for a moment.
        knob.reset();
        knob = std::make_unique<Knob> (processor.state, id, Theme(), specOf (px));
        parent.addAndMakeVisible (*knob);
        knob->setBounds (Knob::boundsFor (knob->spec, knob->theme, {150.0f, 150.0f}, 1.0f));
        // Drops whatever building the knob may have logged, so counts start with the test's own
        // actions.
        events.clear();
        return *knob;
    }

    // Reads the parameter rather than the slider, converted from the normalised 0 to 1 into plain
    // units.
    float value (const char* id)
    {
        auto& p = processor.parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Acts like automation: setValue stores the normalised value without telling listeners, so the
    // message is sent separately, with no gesture around it.
    void setHostValue (const char* id, float plain)
    {
        auto& p = processor.parameter (id);
        p.setValue (p.convertTo0to1 (plain));
        p.sendValueChangedMessageToListeners (p.convertTo0to1 (plain));
    }
};
} // namespace

TEST_F (KnobFixture, FrameFollowsTheProportionOfTheRange)
{
    struct Case
    {
        const char* id;
        int px;
        float value;
        int frame;
    };
    // The frame is the normalised position times the last frame, which depends on the art: 90 at
    // 84 px, 60 at 60 px. Half the range gives 0.5 x 90 = 45 and 0.5 x 60 = 30.
    const Case cases[] = {
        {"plain", 84, 0.0f, 0},
        {"plain", 84, 0.5f, 45},
        {"plain", 84, 1.0f, 90},
        {"plain", 60, 0.5f, 30},
        {"plain", 48, 1.0f, 60},
        // The skewed range's middle value sits at a quarter of its plain range.
        {"skewed", 84, 0.25f, 45},
        {"depth", 72, 24.0f, 72},
    };
    for (const auto& c : cases)
    {
        auto& k = make (c.id, c.px);
        setHostValue (c.id, c.value);
        EXPECT_EQ (k.currentFrame(), c.frame) << c.id << " " << c.px << " at " << c.value;
    }

    // With no art for 50 px the frame is an empty optional, not frame 0.
    auto& noArt = make ("plain", 50);
    EXPECT_FALSE (noArt.currentFrame().has_value());
}

TEST (KnobBounds, FollowTheArtCellAndTheCaptionAndValueRows)
{
    struct Case
    {
        int px;
        juce::Point<float> centre;
        float scale;
        juce::Rectangle<int> bounds;
    };
    // The centre is multiplied by the scale and the edges are rounded outwards. At 1.5 the centre
    // is (144, 891): the top, 891 - 112.5 = 778.5, goes down to 778 and the bottom, 891 + 116.25 =
    // 1007.25, up to 1008, hence a height of 230.
    const Case cases[] = {
        // Cell 126: caption row from -75, value row to 77.5, half width 64.
        {84, {96.0f, 594.0f}, 1.0f, {32, 519, 128, 153}},
        // Cell 90: the 48-unit minimum half width wins.
        {60, {216.0f, 594.0f}, 1.0f, {168, 519, 96, 153}},
        // Cell 72 with the closer rows of small knobs: -50 - 13 and 50 + 7.5 + 8.
        {48, {100.0f, 100.0f}, 1.0f, {52, 37, 96, 129}},
        {84, {96.0f, 594.0f}, 1.5f, {48, 778, 192, 230}},
        // No art of 50: a cell of 1.5 x 50.
        {50, {100.0f, 100.0f}, 1.0f, {52, 37, 96, 129}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Knob::boundsFor (specOf (c.px), Theme(), c.centre, c.scale), c.bounds) << c.px << " x" << c.scale;

    // Without both rows the box is a square reaching half the 126 cell plus 1 from the centre: 100
    // - 64 = 36, and 128 a side.
    auto hidden = specOf (84);
    hidden.showCaption = hidden.showValue = false;
    EXPECT_EQ (Knob::boundsFor (hidden, Theme(), {100.0f, 100.0f}, 1.0f), juce::Rectangle<int> (36, 36, 128, 128));

    // Casting a float outside the int range is undefined in C++, so the corner has to saturate at
    // the limits.
    const auto far = Knob::boundsFor (specOf (84), Theme(), {1.0e10f, -1.0e10f}, 1.0f);
    EXPECT_EQ (far.getX(), std::numeric_limits<int>::max());
    EXPECT_EQ (far.getY(), std::numeric_limits<int>::min());
}

TEST_F (KnobFixture, WithoutACentreThePictureLeavesRoomForTheCaption)
{
    // The box starts 75 above the knob centre, which puts the picture centre at (64, 75). The 126
    // px cell then begins at (64 - 63, 75 - 63) = (1, 12) and the 92 px slider at (64 - 46, 75 -
    // 46) = (18, 29).
    auto& k = make ("plain", 84);
    EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (86, 75, 128, 153));
    EXPECT_EQ (k.pictureCentre(), juce::Point<float> (64.0f, 75.0f));
    EXPECT_EQ (k.spriteArea, juce::Rectangle<int> (1, 12, 126, 126));
    EXPECT_EQ (k.slider.getBounds(), juce::Rectangle<int> (18, 29, 92, 92));

    // An explicit centre is in the parent's coordinates: (150, 150) less the box corner (86, 75)
    // gives (64, 75) again. Assigning the field lays nothing out, hence the direct call to
    // resized.
    k.centre = juce::Point<float> (150.0f, 150.0f);
    k.resized();
    EXPECT_EQ (k.pictureCentre(), juce::Point<float> (64.0f, 75.0f));
    // The value box is centred 62 below the knob centre.
    EXPECT_EQ (k.valueText.getBounds().getCentre(), juce::Point<int> (64, 137));
}

TEST_F (KnobFixture, EachUserActionIsOneGestureAndAHostChangeNone)
{
    auto& k = make ("depth");
    auto& slider = k.slider;
    MouseEvents mouse (slider);
    const auto middle = slider.getLocalBounds().getCentre().toFloat();

    // Four moves within one press must share a single begin and end. Dragging upwards raises the
    // value from its default of 6.
    slider.mouseDown (mouse.press (middle));
    for (int i = 1; i <= 4; ++i)
        slider.mouseDrag (mouse.drag (middle - juce::Point<float> (0.0f, 5.0f * i)));
    slider.mouseUp (mouse.release (middle));
    EXPECT_EQ (recorder.count ("begin depth"), 1) << "drag";
    EXPECT_EQ (recorder.count ("end depth"), 1) << "drag";
    EXPECT_GT (value ("depth"), 6.0f);

    // The notches carry their own times, 50 ms apart, so they form one run without the test having
    // to wait.
    const auto now = juce::Time::getCurrentTime();
    slider.mouseWheelMove (mouse.wheelAt (now), MouseEvents::notch (0.1f));
    slider.mouseWheelMove (mouse.wheelAt (now + juce::RelativeTime::milliseconds (50)), MouseEvents::notch (0.1f));
    k.endInteraction();
    EXPECT_EQ (recorder.count ("begin depth"), 2) << "two wheel notches";
    EXPECT_EQ (recorder.count ("end depth"), 2) << "two wheel notches";

    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    k.endInteraction();
    // Counts add up until events is cleared further down: the two keys together add one pair to
    // the two before.
    EXPECT_EQ (recorder.count ("begin depth"), 3) << "two keys";
    EXPECT_EQ (recorder.count ("end depth"), 3) << "two keys";

    // Off macOS the reset click is Ctrl-click; a double-click resets too.
    slider.mouseDown (mouse.press (middle, MouseEvents::leftWith (M::ctrlModifier)));
    slider.mouseUp (mouse.release (middle));
    EXPECT_FLOAT_EQ (value ("depth"), 6.0f);
    EXPECT_EQ (recorder.count ("begin depth"), 4) << "reset click";
    EXPECT_EQ (recorder.count ("end depth"), 4) << "reset click";

    // Moves the value off its default so that the double-click reset has something to change; the
    // clear then drops anything this logged.
    setHostValue ("depth", 12.0f);
    events.clear();
    slider.mouseDown (mouse.press (middle));
    slider.mouseUp (mouse.release (middle));
    // JUCE reports a double-click as a second press with a click count of 2, then
    // mouseDoubleClick, then the release. Together these may log just one more gesture.
    slider.mouseDown (mouse.press (middle, MouseEvents::leftButton(), 2));
    slider.mouseDoubleClick (mouse.press (middle, MouseEvents::leftButton(), 2));
    slider.mouseUp (mouse.release (middle));
    EXPECT_FLOAT_EQ (value ("depth"), 6.0f);
    EXPECT_EQ (events, (std::vector<std::string>{"begin depth", "end depth", "begin depth", "set depth", "end depth"}))
        << "double-click: the first press's empty drag, then the reset";

    events.clear();
    setHostValue ("depth", 18.0f);
    EXPECT_EQ (recorder.count ("begin depth"), 0) << "host change";
    EXPECT_DOUBLE_EQ (slider.getValue(), 18.0);
}

TEST_F (KnobFixture, ArrowsStepTheFeelAndOtherModifiersGoToTheSlider)
{
    auto& k = make ("depth");
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool handled;
        float moved;
    };
    // The default feel steps a twentieth of the 0 to 24 range, a hundredth with Shift.
    const Case cases[] = {
        {"Up", juce::KeyPress (juce::KeyPress::upKey), true, 1.2f},
        {"Left", juce::KeyPress (juce::KeyPress::leftKey), true, -1.2f},
        {"Shift+Up", juce::KeyPress (juce::KeyPress::upKey, M::shiftModifier, 0), true, 0.24f},
        {"Ctrl+Up", juce::KeyPress (juce::KeyPress::upKey, M::ctrlModifier, 0), false, 0.0f},
        {"Alt+Down", juce::KeyPress (juce::KeyPress::downKey, M::altModifier, 0), false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The value carries over between cases, from 6 to 7.2, back to 6, then to 6.24, so each
        // case compares with the value just before its key.
        const auto before = value ("depth");
        EXPECT_EQ (k.slider.keyPressed (c.key), c.handled) << c.what;
        k.endInteraction();
        // The tolerance is well below the fine step of 0.24, so a missing step, or a coarse one in
        // its place, still fails.
        EXPECT_NEAR (value ("depth") - before, c.moved, 0.051f) << c.what;
    }

    // JUCE's isEnabled is false under a disabled parent even though the slider's own flag is still
    // set.
    parent.setEnabled (false);
    EXPECT_FALSE (k.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey))) << "disabled through its parent";
}

TEST_F (KnobFixture, OnlyTheInscribedCircleGrabs)
{
    auto& slider = make ("depth").slider;
    const auto side = slider.getWidth();
    // The top edge's midpoint lies on the circle. The points 2 px in from two opposite corners are
    // about 1.41 x (side / 2 - 2) from the centre, which is beyond the radius for a side over 14.
    EXPECT_TRUE (slider.hitTest (side / 2, side / 2));
    EXPECT_TRUE (slider.hitTest (side / 2, 0));
    EXPECT_FALSE (slider.hitTest (2, 2));
    EXPECT_FALSE (slider.hitTest (side - 3, side - 3));
}

TEST_F (KnobFixture, EndingADragClosesItOnceAndIgnoresTheRestOfThePress)
{
    auto& k = make ("depth");
    MouseEvents mouse (k.slider);
    const auto middle = k.slider.getLocalBounds().getCentre().toFloat();
    int stateChanges = 0;
    // The slider already has a handler, so the counting one calls it on instead of replacing its
    // effect.
    auto repaintHook = k.slider.onStateChanged;
    k.slider.onStateChanged = [&]
    {
        ++stateChanges;
        repaintHook();
    };

    k.slider.mouseDown (mouse.press (middle));
    k.slider.mouseDrag (mouse.drag (middle - juce::Point<float> (0.0f, 10.0f)));
    const auto draggedTo = value ("depth");
    k.endInteraction();
    EXPECT_EQ (recorder.count ("begin depth"), 1);
    EXPECT_EQ (recorder.count ("end depth"), 1);
    EXPECT_EQ (stateChanges, 2);

    // The button is still down, so drags and a release keep arriving; they must neither move the
    // value nor log a second end.
    k.slider.mouseDrag (mouse.drag (middle - juce::Point<float> (0.0f, 40.0f)));
    k.slider.mouseUp (mouse.release (middle - juce::Point<float> (0.0f, 40.0f)));
    EXPECT_FLOAT_EQ (value ("depth"), draggedTo);
    EXPECT_EQ (recorder.count ("end depth"), 1);

    // The next press drags again.
    k.slider.mouseDown (mouse.press (middle));
    k.slider.mouseDrag (mouse.drag (middle - juce::Point<float> (0.0f, 10.0f)));
    k.slider.mouseUp (mouse.release (middle));
    EXPECT_EQ (recorder.count ("begin depth"), 2);
    // The new drag starts at draggedTo, so the same 10 px upwards ends above it.
    EXPECT_GT (value ("depth"), draggedTo);
}

TEST_F (KnobFixture, TypingAndTurningEndEachOther)
{
    auto& k = make ("depth");
    k.valueText.beginEdit();
    ASSERT_TRUE (k.valueText.isEditing());
    k.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_FALSE (k.valueText.isEditing()) << "a key step closes the box";
    EXPECT_TRUE (k.slider.isStepGestureOpen());

    k.valueText.beginEdit();
    EXPECT_FALSE (k.slider.isStepGestureOpen()) << "opening the box ends the step gesture";
    EXPECT_EQ (recorder.count ("end depth"), 1);

    k.endInteraction();
    EXPECT_FALSE (k.valueText.isEditing());
}

// An editor opened once keeps its text: the text must take the font of a later scale too.
TEST_F (KnobFixture, AValueBoxReopenedAfterAResizeTypesInTheNewScale)
{
    const auto openAt = [] (Knob& k, float scale)
    {
        k.scale = scale;
        k.setBounds (Knob::boundsFor (k.spec, k.theme, {150.0f, 150.0f}, scale));
        // At scale 1 the bounds equal those make has set, and JUCE calls resized only when the
        // size changes, so it is called directly.
        k.resized();
        k.valueText.beginEdit();
        return k.valueText.createComponentSnapshot (k.valueText.getLocalBounds());
    };

    auto& first = make ("depth");
    openAt (first, 1.0f);
    first.valueText.cancelEdit();
    const auto reopened = openAt (first, 1.6f);
    testing_support::savePng (reopened, "value-box-reopened-at-1.6.png");

    // This destroys the first knob; the reopened snapshot is an image of its own and stays valid.
    auto& fresh = make ("depth");
    const auto freshRows = testing_support::lightInkRows (openAt (fresh, 1.6f));
    // Two snapshots without light ink could compare equal, so the fresh one must contain some.
    ASSERT_GE (freshRows.first, 0);
    EXPECT_EQ (testing_support::lightInkRows (reopened), freshRows);
}

TEST_F (KnobFixture, CaptionTooltipAndFeelComeFromTheSpecOrTheParameter)
{
    auto& plain = make ("depth");
    EXPECT_EQ (plain.slider.getName(), "Depth");
    EXPECT_EQ (plain.slider.getTooltip(), "Depth");
    EXPECT_EQ (plain.valueText.getTooltip(), "Depth\nClick or press Return to type an exact value.");
    EXPECT_EQ (plain.slider.getProperties()["tamsic.controller.parameter"].toString(), "depth");
    EXPECT_DOUBLE_EQ (plain.slider.feel.resetValue, 6.0);
    EXPECT_EQ (plain.slider.feel.kind, 0);
    EXPECT_TRUE (plain.slider.isDoubleClickReturnEnabled());

    auto spec = specOf (60);
    spec.label = "Cap";
    spec.tooltip = "CAP - the tip";
    spec.feel = brenn5::ui::FeelSpec();
    spec.feel->resetEnabled = false;
    // The old knob is destroyed by this assignment, so plain must not be used after it.
    knob = std::make_unique<Knob> (processor.state, "depth", Theme(), spec);
    EXPECT_EQ (knob->slider.getName(), "Cap");
    EXPECT_EQ (knob->slider.getTooltip(), "CAP - the tip");
    EXPECT_FALSE (knob->slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (knob->slider.getTextBoxPosition(), juce::Slider::NoTextBox);
}
