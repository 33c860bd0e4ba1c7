/*
 * Checks the drawer's selectors and knobs against the parameters of a test processor. Choice
 * parameters are set from the host side and the stored marks, captions and tooltips read back;
 * mouse events go straight into the controls and come out as recorded gestures; sizes are compared
 * with expected rectangles. The fixture owns processor, recorder and drawer, and Google Test
 * builds a new one for each test, so no setting carries over. The last three tests paint: one
 * writes a picture to look at, the other two compare what the buffered drawer shows with what it
 * should show.
 */
#include "analyzer/DrawerPanel.h"

#include "analyzer/Theme.h"
#include "editor/EditorLayout.h"
#include "tests/support/BufferedLook.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/SavePng.h"
#include "tests/support/ShownImage.h"
#include "toolkit/glass/GlassLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::MouseEvents;
using wispel::ui::DrawerPanel;
using wispel::ui::ExactKnob;

namespace
{
// The processor comes first because the recorder and the drawer are built on it. Members are
// destroyed in reverse order, so both are gone before the processor is.
struct DrawerFixture : ::testing::Test
{
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    DrawerPanel drawer{processor.state};

    void setChoice (const char* id, int index)
    {
        // The host-side setter takes a value from 0 to 1, so the index is normalised first: in a
        // choice of three, index 1 becomes 0.5 and index 2 becomes 1.
        auto& p = processor.parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 ((float)index));
    }
};
} // namespace

TEST_F (DrawerFixture, MarksTheKnobsTheCurrentModesDoNotUse)
{
    // Modes: threshold (Relative, Absolute), style (Smooth, Split, Surgical), latency (Precise, Live),
    // detection (Stereo, Mid, Sides).
    const struct
    {
        int threshold, style, latency, stereo;
        // The expected stored marks, true where the modes leave the knob unused. OFFSET is stored
        // in Absolute and ABS THR in Relative, so exactly one of the two is stored. LINK is in use
        // only with Split or Surgical, Precise and Stereo together: {0, 1, 0, 0} uses it, while
        // changing just the latency to Live, {0, 1, 1, 0}, stores it.
        bool offset, absThreshold, link;
    } cases[] = {
        {0, 2, 0, 0, false, true, false}, {1, 2, 0, 0, true, false, false}, {0, 1, 0, 0, false, true, false},
        {0, 0, 0, 0, false, true, true},  {0, 1, 1, 0, false, true, true},  {0, 2, 0, 1, false, true, true},
        {1, 1, 0, 2, true, false, true},
    };

    // One drawer goes through all the rows, so the threshold marks are seen to clear as well as to
    // appear: OFFSET is stored in the second row and back in use in the third.
    for (const auto& c : cases)
    {
        setChoice ("thresholdMode", c.threshold);
        setChoice ("style", c.style);
        setChoice ("latencyMode", c.latency);
        setChoice ("stereoMode", c.stereo);
        const auto label = ::testing::Message() << c.threshold << c.style << c.latency << c.stereo;
        EXPECT_EQ (drawer.offsetKnob.isStored(), c.offset) << label;
        EXPECT_EQ (drawer.absThresholdKnob.isStored(), c.absThreshold) << label;
        EXPECT_EQ (drawer.linkKnob.isStored(), c.link) << label;

        // No mode in the table puts these three out of use.
        for (auto* never : {&drawer.attackKnob, &drawer.releaseKnob, &drawer.senseKnob})
            EXPECT_FALSE (never->isStored()) << label;
    }

    // Absolute: OFFSET greyed with its note, ABS THR back to normal.
    setChoice ("thresholdMode", 1);
    // Alpha is held in 8 bits, and 0.5 falls between 127/255 and 128/255, so one such step of
    // tolerance is needed. The full alpha of 1 further down is exact.
    EXPECT_NEAR (drawer.offsetKnob.getSlider().getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_NEAR (drawer.offsetKnob.getValueBox().getAlpha(), 0.65f, 1.0f / 255.0f);
    EXPECT_TRUE (drawer.offsetKnob.captionText().endsWith ("STORED"));
    EXPECT_TRUE (drawer.offsetKnob.getValueBox().getTooltip().endsWith (
        " Stored: Used when threshold mode is Relative; editing prepares that mode."));
    EXPECT_FLOAT_EQ (drawer.absThresholdKnob.getSlider().getAlpha(), 1.0f);
    EXPECT_EQ (drawer.absThresholdKnob.captionText(), "ABS THR");
}

TEST_F (DrawerFixture, LaysOutThreeRowsOfASelectorAndTwoKnobs)
{
    const struct
    {
        int width, height;
        // In reading order, row by row: the selector, then its two knobs. Rows touch one another
        // (35 + 59 = 94 at the larger size), and the third column takes up the rounding: it is 190
        // wide against 189, so that it ends at 659, the same 16 px from the edge as the first
        // column.
        juce::Rectangle<int> threshold, offset, absThreshold, latency, sense, attack, detect, link, release;
    } cases[] = {
        {500,
         172,
         // Columns 150, 140 and 140 wide at 12, 186 and 348; rows at 26, 70 and 114.
         {12, 26, 150, 44},
         {186, 26, 140, 44},
         {348, 26, 140, 44},
         {12, 70, 150, 44},
         {186, 70, 140, 44},
         {348, 70, 140, 44},
         {12, 114, 150, 44},
         {186, 114, 140, 44},
         {348, 114, 140, 44}},
        // At 1.35: a 24 px title strip and 59 px rows.
        {675,
         232,
         {16, 35, 202, 59},
         {250, 35, 189, 59},
         {469, 35, 190, 59},
         {16, 94, 202, 59},
         {250, 94, 189, 59},
         {469, 94, 190, 59},
         {16, 153, 202, 59},
         {250, 153, 189, 59},
         {469, 153, 190, 59}},
    };

    for (const auto& c : cases)
    {
        // Setting the size lays out the children before it returns, so their bounds can be read
        // without running the message loop.
        drawer.setSize (c.width, c.height);
        EXPECT_EQ (drawer.thresholdSelector.getBounds(), c.threshold) << c.width;
        EXPECT_EQ (drawer.offsetKnob.getBounds(), c.offset) << c.width;
        EXPECT_EQ (drawer.absThresholdKnob.getBounds(), c.absThreshold) << c.width;
        EXPECT_EQ (drawer.latencySelector.getBounds(), c.latency) << c.width;
        EXPECT_EQ (drawer.senseKnob.getBounds(), c.sense) << c.width;
        EXPECT_EQ (drawer.attackKnob.getBounds(), c.attack) << c.width;
        EXPECT_EQ (drawer.detectSelector.getBounds(), c.detect) << c.width;
        EXPECT_EQ (drawer.linkKnob.getBounds(), c.link) << c.width;
        EXPECT_EQ (drawer.releaseKnob.getBounds(), c.release) << c.width;
        EXPECT_FLOAT_EQ (drawer.linkKnob.scale, (float)c.width / 500.0f) << c.width;
    }

    // The knobs are laid out at the drawer's scale even when their size stays, and the stored
    // note survives their layout.
    EXPECT_EQ (drawer.offsetKnob.getSlider().getWidth(), 57);
    // A knob's own layout sets its box's tooltip back to the plain tip, so the drawer has to put
    // the note back after laying the knobs out. ABS THR is stored here without any mode being set,
    // from the processor's starting state. The 57 above is the 42 px slider at 1.35, rounded.
    EXPECT_TRUE (drawer.absThresholdKnob.getValueBox().getTooltip().contains (" Stored: "));
}

TEST_F (DrawerFixture, TooltipsNameEachControl)
{
    // Selectors, sliders and value boxes are read through the one tooltip base class they share.
    const auto tipOf = [] (juce::SettableTooltipClient& c) { return c.getTooltip(); };
    // The literal is broken before 98 and 38 because a hex escape takes in all hex digits that
    // follow: unbroken, \x92 and 98 would be read as one escape.
    EXPECT_EQ (tipOf (drawer.absThresholdKnob.getSlider()),
               juce::String::fromUTF8 ("ABS THR \xe2\x80\x94 the fixed threshold used in Absolute mode; "
                                       "\xe2\x88\x92"
                                       "98 to \xe2\x88\x92"
                                       "38 dBFS of in-band level"));
    EXPECT_EQ (tipOf (drawer.offsetKnob.getSlider()),
               juce::String::fromUTF8 ("OFFSET \xe2\x80\x94 biases the ride; \xc2\xb1"
                                       "12 dB. Double-click resets"));
    EXPECT_TRUE (tipOf (drawer.latencySelector).startsWith (juce::String::fromUTF8 ("LATENCY \xe2\x80\x94 Precise")));
    // Each knob's box carries its slider's tip.
    EXPECT_EQ (tipOf (drawer.senseKnob.getValueBox()), tipOf (drawer.senseKnob.getSlider()));
}

TEST_F (DrawerFixture, EveryEditIsOneGestureAndHidingEndsAHeldDrag)
{
    // Hiding is reported only when visibility really changes, so the drawer must be visible before
    // the test hides it.
    drawer.setVisible (true);

    // A segment click.
    MouseEvents selectorMouse (drawer.detectSelector);
    // Four pixels inside the right end of the track lies in the last segment, Sides. The press
    // alone makes the whole gesture, with no release needed, and leaving Stereo puts LINK out of
    // use.
    const auto track = drawer.detectSelector.getTrack();
    drawer.detectSelector.mouseDown (selectorMouse.press ({track.getRight() - 4.0f, track.getCentreY()}));
    EXPECT_EQ (recorder.events, (std::vector<std::string>{"begin stereoMode", "set stereoMode", "end stereoMode"}));
    EXPECT_TRUE (drawer.linkKnob.isStored());

    // A knob drag, interrupted by hiding the drawer.
    auto& slider = drawer.releaseKnob.getSlider();
    MouseEvents mouse (slider);
    // Dragging up from 22 to 6 raises the value. No release is sent, so the gesture is still open
    // when the drawer is hidden.
    slider.mouseDown (mouse.press ({20.0f, 22.0f}));
    slider.mouseDrag (mouse.drag ({20.0f, 6.0f}));
    const auto dragged = processor.plainValue ("releaseTrim");
    EXPECT_GT (dragged, 0.0f);
    EXPECT_EQ (recorder.count ("end releaseTrim"), 0);

    // Hiding ends the gesture and keeps the value reached. The release that arrives afterwards
    // must not end it a second time, or the host would see an end without a begin.
    drawer.setVisible (false);
    EXPECT_EQ (recorder.count ("begin releaseTrim"), 1);
    EXPECT_EQ (recorder.count ("end releaseTrim"), 1);
    EXPECT_FLOAT_EQ (processor.plainValue ("releaseTrim"), dragged);
    slider.mouseUp (mouse.release ({20.0f, 6.0f}));
    EXPECT_EQ (recorder.count ("end releaseTrim"), 1);
}

TEST_F (DrawerFixture, AShiftDragOnAnyKnobMovesATenthOfAPlainOneAtEverySpeed)
{
    // The ratio is taken at several pixel distances per event, since a slider that speeds up with
    // the mouse could keep to a tenth at one speed and miss it at another. Anything from 0.08 to
    // 0.12 passes.
    for (auto* knob : drawer.knobs())
        for (const auto speed : testing_support::dragSpeeds)
            EXPECT_NEAR (testing_support::fineToPlain (knob->getSlider(), speed, juce::ModifierKeys::shiftModifier),
                         0.1, 0.02)
                << knob->getName() << ", " << speed.pixels << " px per event";
}

TEST_F (DrawerFixture, PictureOfTheOpenDrawer)
{
    brenn5::glass::GlassLookAndFeel look;
    look.setAccent (wispel::theme::light);
    drawer.setLookAndFeel (&look);
    setChoice ("thresholdMode", 0);
    // These are fractions of each parameter's range, not values in its own units.
    processor.parameter ("sensitivity").setValueNotifyingHost (0.62f);
    processor.parameter ("attackTrim").setValueNotifyingHost (0.35f);
    processor.parameter ("thresholdOffset").setValueNotifyingHost (0.6f);

    constexpr int margin = 24;
    // Both sizes stand one above the other with a margin around each: 723 by 476 px, the second
    // drawer starting at 220 and ending at 452.
    juce::Image image (juce::Image::ARGB, 2 * margin + 675, 3 * margin + 172 + 232, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1c2229));

        for (const auto& [width, top] : {std::pair{500, margin}, {675, 2 * margin + 172}})
        {
            drawer.setSize (width, juce::roundToInt (172.0f * (float)width / 500.0f));
            // The origin is moved relative to the current one. Restoring the state after each
            // drawer keeps the second from being shifted by the first one's offset too.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({margin, top});
            drawer.paintEntireComponent (g, true);
        }
    }

    // The look is local to this test but the drawer belongs to the fixture and outlives it, so the
    // drawer must let go of it first.
    drawer.setLookAndFeel (nullptr);
    EXPECT_TRUE (testing_support::savePng (image, "drawer.png").existsAsFile());
}

// The drawer paints from an image of its own: what it shows after the host moves a setting, or
// after a typed value, is what it paints afresh.
TEST_F (DrawerFixture, TheDrawerOnScreenFollowsItsSettings)
{
    juce::Component holder;
    holder.setSize (drawer.getWidth(), drawer.getHeight());
    holder.addAndMakeVisible (drawer);

    // The changes add up on one drawer, so a fresh picture is taken before each. Each change has
    // to alter something visible, or there would be no difference to find.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"knob-value", [this] { processor.parameter ("sensitivity").setValueNotifyingHost (0.62f); }},
        {"threshold-mode", [this] { setChoice ("thresholdMode", 1); }},
        {"latency-mode", [this] { setChoice ("latencyMode", 1); }},
        {"typed-value",
         [this]
         {
             // The box's first child is its text editor. The cast is to a reference, so a
             // different child would throw here instead of giving a null pointer.
             auto& box = drawer.attackKnob.getValueBox();
             box.beginEdit();
             dynamic_cast<juce::TextEditor&> (*box.getChildComponent (0)).setText ("12", true);
             box.commitEdit();
         }},
    };
    for (const auto& c : cases)
    {
        const auto before = testing_support::shownImage (drawer);
        c.change();
        testing_support::expectShowsTheChange (drawer, before, juce::String ("drawer-shown-") + c.name);
    }
}

TEST_F (DrawerFixture, LooksAsPaintedDirectlyAtEveryScale)
{
    brenn5::glass::GlassLookAndFeel look;
    look.setAccent (wispel::theme::light);
    juce::Component editor;
    editor.setSize (1100, 680);
    editor.setLookAndFeel (&look);
    editor.addAndMakeVisible (drawer);
    drawer.setBounds (wispel::ui::EditorLayout::of (1100).drawer);
    processor.parameter ("sensitivity").setValueNotifyingHost (0.62f);

    testing_support::expectBufferedLooksDirect (editor, drawer, "drawer-scaled");

    // The drawer outlives this local editor, so it is taken out before the editor and the look it
    // inherits from it are destroyed.
    editor.removeChildComponent (&drawer);
    editor.setLookAndFeel (nullptr);
}
