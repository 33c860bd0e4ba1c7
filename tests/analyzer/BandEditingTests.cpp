/*
 * Drives the band's two edges through every input the pane offers here: direct writes, wheel,
 * drags, double clicks, keys, typed text and host changes. Each test checks two results, the band
 * left in the parameters and the gestures the host was told about. Most tests call setBand first,
 * which also clears the recorded events; those that don't start from the default band of 4500 to
 * 10000 Hz. Gestures or hiding that depend on elapsed time need pump, since nothing else here runs
 * the message loop.
 */
#include "AnalyzerFixture.h"

#include <cmath>

namespace
{
using analyzer_testing::AnalyzerFixture;
using M = juce::ModifierKeys;
using testing_support::MouseEvents;

using Band = AnalyzerFixture;

// Runs the message loop for this long, so that timers fire and posted messages arrive.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The two gestures overlap: both edges are written before either gesture ends, and the order of
// the events is part of what is compared.
const std::vector<std::string> oneGestureEach{"begin bandLo", "set bandLo", "begin bandHi",
                                              "set bandHi",   "end bandLo", "end bandHi"};
} // namespace

TEST_F (Band, EdgesKeepTheirRangesAndTwoSemitonesApart)
{
    struct Row
    {
        int edge;
        float hz;
        float lo, hi; // band after the write
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Limits are rounded away from the other edge, so rounding can't shrink the gap below two
    // semitones: 10000 / 1.12246 = 8908.99 becomes 8908, and 4500 * 1.12246 = 5051.08 becomes
    // 5052. Values outside an edge's own range stop at 1000 or 20000 Hz, and NaN leaves the band
    // as it was.
    const Row rows[] = {
        {0, 9500.0f, 8908.0f, 10000.0f}, // floor (10000 / 2^(2/12))
        {1, 4000.0f, 4500.0f, 5052.0f},  // ceil (4500 * 2^(2/12))
        {0, 500.0f, 1000.0f, 10000.0f},  {1, 25000.0f, 4500.0f, 20000.0f},
        {0, 7000.0f, 7000.0f, 10000.0f}, {0, nan, 4500.0f, 10000.0f},
    };

    for (const auto& row : rows)
    {
        setBand (4500.0f, 10000.0f);
        analyzer.setEdge (row.edge, row.hz);
        // Closes a gesture still open from this write, so it doesn't run on into the next row.
        analyzer.endWheelGesturesNow();
        EXPECT_FLOAT_EQ (lo(), row.lo) << row.edge << " " << row.hz;
        EXPECT_FLOAT_EQ (hi(), row.hi) << row.edge << " " << row.hz;
    }

    // A body move against the top keeps the width and stops with the high edge at 20000 Hz.
    setBand (4500.0f, 10000.0f);
    // The asked ratio of 4 would put the high edge at 40000 Hz. It is cut to 20000 / 10000 = 2 for
    // both edges, which gives 4500 * 2 = 9000 for the low one.
    analyzer.moveBody (4500.0, 10000.0, 4.0);
    EXPECT_FLOAT_EQ (hi(), 20000.0f);
    EXPECT_FLOAT_EQ (lo(), 9000.0f);
}

TEST_F (Band, AWheelNotchWidensAroundTheCentreOnTheSemitoneGridAsOneGesture)
{
    setBand (4500.0f, 10000.0f);
    // The centre is sqrt (4500 * 10000) = 6708.2 Hz and the half-width 6.91 semitones. One notch
    // up goes to the next whole semitone, 7, not to 7.91: 6708.2 / 1.4983 = 4477 and 6708.2 *
    // 1.4983 = 10051.
    analyzer.mouseWheelMove (mouse.press (at (7000.0f), {}), MouseEvents::notch (0.5f));
    EXPECT_FLOAT_EQ (lo(), 4477.0f);
    EXPECT_FLOAT_EQ (hi(), 10051.0f);

    // With Shift the half-width moves a tenth of a semitone per notch.
    analyzer.mouseWheelMove (mouse.press (at (7000.0f), M (M::shiftModifier)), MouseEvents::notch (0.5f));
    // The distance between the edges is twice the half-width, here 7.0 + 0.1 semitones.
    EXPECT_NEAR (12.0 * std::log2 (hi() / lo()), 2.0 * 7.1, 0.01);
    // Narrowing back by a whole semitone snaps down to the grid below.
    analyzer.mouseWheelMove (mouse.press (at (7000.0f), {}), MouseEvents::notch (-0.5f));
    // From 7.1 the next grid step down is 7.0, so this notch takes off only a tenth.
    EXPECT_NEAR (12.0 * std::log2 (hi() / lo()), 2.0 * 7.0, 0.01);

    // Three notches in a row share one gesture per edge, which ends only after the wheel has been
    // idle.
    EXPECT_EQ (recorder.count ("begin bandLo"), 1);
    EXPECT_EQ (recorder.count ("begin bandHi"), 1);
    EXPECT_EQ (recorder.count ("end bandLo"), 0) << "still open within the idle time";
    pump (600);
    EXPECT_EQ (recorder.count ("end bandLo"), 1);
    EXPECT_EQ (recorder.count ("end bandHi"), 1);
}

TEST_F (Band, TheWheelIsLeftToTheParentOffTheBandWithAButtonOrAModifier)
{
    struct Row
    {
        float hz;
        M mods;
    };
    // The first row is off the band; the others are over it and differ only in the button or
    // modifier held.
    const Row rows[] = {{2000.0f, {}},
                        {7000.0f, MouseEvents::leftButton()},
                        {7000.0f, M (M::ctrlModifier)},
                        {7000.0f, M (M::altModifier)}};

    for (const auto& row : rows)
    {
        analyzer.mouseWheelMove (mouse.press (at (row.hz), row.mods), MouseEvents::notch (0.5f));
        EXPECT_FLOAT_EQ (lo(), 4500.0f);
        EXPECT_TRUE (events.empty());
    }
}

TEST_F (Band, DragsFollowTheLogAxisWithShiftForAQuarterOfTheMovement)
{
    const auto pw = geometry().pw;
    for (const auto fine : {false, true})
    {
        setBand (4500.0f, 10000.0f);
        const auto start = at (4500.0f);
        const auto mods = fine ? MouseEvents::leftWith (M::shiftModifier) : MouseEvents::leftButton();
        analyzer.mouseDown (mouse.press (start));
        ASSERT_EQ (analyzer.dragZone, 0);
        // Slowly, in several moves: still one gesture.
        for (int i = 1; i <= 4; ++i)
        {
            // Each position is measured from the press, not from the previous move, so the last
            // one is 100 px to the left in total.
            analyzer.mouseDrag (mouse.drag (start.translated (-25.0f * (float)i, 0.0f), mods));
            // Time passes between the moves, and the gesture must stay open through it until the
            // button is released.
            pump (120);
        }
        analyzer.mouseUp (mouse.release (start.translated (-100.0f, 0.0f)));

        const auto moved = fine ? 25.0f : 100.0f;
        // The axis spans a ratio of 20000 / 24 = 833.333 over the plot's width, so a move in
        // pixels is a factor in frequency. With a plot 1022 px wide, 100 px left takes 4500 Hz to
        // about 2330, and the 25 px that count with Shift take it to about 3817.
        EXPECT_NEAR (lo(), 4500.0f * std::pow (833.333f, -moved / pw), 1.0f) << fine;
        EXPECT_EQ (recorder.count ("begin bandLo"), 1);
        EXPECT_EQ (recorder.count ("end bandLo"), 1);
        EXPECT_EQ (recorder.count ("begin bandHi"), 0);
    }

    // The body moves both edges, width kept.
    setBand (4500.0f, 10000.0f);
    analyzer.mouseDown (mouse.press (at (7000.0f)));
    ASSERT_EQ (analyzer.dragZone, 2);
    analyzer.mouseDrag (mouse.drag (at (7000.0f).translated (60.0f, 0.0f)));
    analyzer.mouseUp (mouse.release (at (7000.0f).translated (60.0f, 0.0f)));
    // One factor for both edges keeps the width in semitones: 60 px is about 1.484, so the band
    // becomes about 6679 to 14841 Hz.
    const auto ratio = std::pow (833.333f, 60.0f / pw);
    EXPECT_NEAR (lo(), 4500.0f * ratio, 1.0f);
    EXPECT_NEAR (hi(), 10000.0f * ratio, 1.0f);
}

TEST_F (Band, DoubleClicksResetAsOneCompleteGesture)
{
    setBand (2000.0f, 3000.0f);
    // Inside the band a double click resets both edges; on an edge, as below, it resets that edge
    // alone and the other gets no events.
    analyzer.mouseDoubleClick (mouse.press (at (2500.0f), MouseEvents::leftButton(), 2));
    EXPECT_FLOAT_EQ (lo(), 4500.0f);
    EXPECT_FLOAT_EQ (hi(), 10000.0f);
    EXPECT_EQ (events, oneGestureEach);

    setBand (3000.0f, 15000.0f);
    analyzer.mouseDoubleClick (mouse.press (at (15000.0f), MouseEvents::leftButton(), 2));
    EXPECT_FLOAT_EQ (lo(), 3000.0f);
    EXPECT_FLOAT_EQ (hi(), 10000.0f);
    EXPECT_EQ (events, (std::vector<std::string>{"begin bandHi", "set bandHi", "end bandHi"}));
}

TEST_F (Band, ArrowKeysStepTheSelectedZoneAndOnlyWithAtMostShift)
{
    setBand (4500.0f, 10000.0f);
    const auto right = juce::KeyPress (juce::KeyPress::rightKey);
    // Returning false leaves the key to the parent component.
    EXPECT_FALSE (analyzer.keyPressed (right)) << "nothing selected yet";

    analyzer.mouseDown (mouse.press (at (7000.0f)));
    analyzer.mouseUp (mouse.release (at (7000.0f)));
    EXPECT_TRUE (analyzer.keyPressed (right));
    // One step is a semitone, a factor of 1.0595: the edges go to about 4768 and 10595 Hz.
    EXPECT_NEAR (lo(), 4500.0f * std::pow (2.0f, 1.0f / 12.0f), 0.5f);
    EXPECT_NEAR (hi(), 10000.0f * std::pow (2.0f, 1.0f / 12.0f), 0.5f);

    for (const auto mods : {M::ctrlModifier, M::altModifier, M::commandModifier})
        EXPECT_FALSE (analyzer.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, M (mods), 0)));
    EXPECT_FALSE (analyzer.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, M (M::ctrlModifier), 0)));

    // Near the top the body moves only as far as the high edge's limit.
    setBand (9000.0f, 19500.0f);
    EXPECT_TRUE (analyzer.keyPressed (right));
    EXPECT_FLOAT_EQ (hi(), 20000.0f);
    // A full semitone would take 19500 to about 20660 Hz, so both edges move by 20000 / 19500
    // instead and the low one ends near 9231. The body is still selected from the click above, as
    // setBand doesn't change the selection.
    EXPECT_NEAR (lo(), 9000.0f * 20000.0f / 19500.0f, 0.5f);

    // Shift + Left on the low edge: a tenth of a semitone down.
    setBand (4500.0f, 10000.0f);
    analyzer.mouseDown (mouse.press (at (4500.0f)));
    analyzer.mouseUp (mouse.release (at (4500.0f)));
    EXPECT_TRUE (analyzer.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, M (M::shiftModifier), 0)));
    EXPECT_NEAR (lo(), 4500.0f / std::pow (2.0f, 1.0f / 120.0f), 0.5f);
    EXPECT_FLOAT_EQ (hi(), 10000.0f);

    // A click off the band hides the fields and deselects.
    analyzer.mouseDown (mouse.press (at (100.0f)));
    EXPECT_FALSE (analyzer.fieldsShown);
    EXPECT_FALSE (field (0).isVisible());
    EXPECT_FALSE (analyzer.keyPressed (right));
}

TEST_F (Band, TypedEdgesTakeHertzOrKilohertzAndArePulledBackFromTheOtherEdge)
{
    struct Row
    {
        int edge;
        const char* text;
        bool accepted;
        float result;
    };
    // Text outside the edge's own range, or with an unknown unit, is refused and the band stays
    // put. A number within the range but too close to the other edge is accepted and pulled back:
    // 15000 becomes 8908 under a high edge of 10000.
    const Row rows[] = {
        {0, "4.5 kHz", true, 4500.0f}, {0, "4500", true, 4500.0f},    {0, "4500 hz", true, 4500.0f},
        {0, "800", false, 3000.0f},    {0, "15000", true, 8908.0f},   {0, "4.5 k", false, 3000.0f},
        {1, "12kHz", true, 12000.0f},  {1, "21000", false, 10000.0f},
    };

    analyzer.mouseDown (mouse.press (at (6000.0f)));
    ASSERT_TRUE (field (0).isVisible());
    ASSERT_TRUE (field (1).isVisible());

    for (const auto& row : rows)
    {
        setBand (3000.0f, 10000.0f);
        auto& f = field (row.edge);
        f.beginEdit();
        ASSERT_TRUE (f.isEditing());
        fieldEditor (row.edge).setText (row.text, true);
        // The editor posts its text change as a message, so the loop has to run before the commit.
        pump (5);
        EXPECT_EQ (f.commitEdit(), row.accepted) << row.text;
        EXPECT_FLOAT_EQ (row.edge == 0 ? lo() : hi(), row.result) << row.text;
        EXPECT_EQ (recorder.count ("begin band" + std::string (row.edge == 0 ? "Lo" : "Hi")), row.accepted ? 1 : 0)
            << row.text;
        // Closes the field even after refused text, so the next row starts without an old draft.
        f.cancelEdit();
    }
    EXPECT_EQ (field (0).valueToText (4500.0f), "4500 Hz");
}

TEST_F (Band, OpeningOneFieldClosesTheOtherAndEscapeClosesBoth)
{
    analyzer.mouseDown (mouse.press (at (6000.0f)));
    field (0).beginEdit();
    fieldEditor (0).setText ("5000", true);
    field (1).beginEdit();
    EXPECT_FALSE (field (0).isEditing());
    EXPECT_TRUE (field (1).isEditing());
    EXPECT_FLOAT_EQ (lo(), 4500.0f) << "a closed draft is dropped, not sent";

    // The fields take no steps of their own; Escape on the pane closes everything.
    EXPECT_TRUE (field (1).keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (analyzer.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (field (1).isEditing());
    EXPECT_FALSE (field (1).isVisible());
    EXPECT_TRUE (events.empty());
}

TEST_F (Band, ReturnAfterEscapeShowsTheFieldItOpens)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    // Escape hides the fields but keeps the zone selected, and Return opens the field that belongs
    // to it: the high one for the high edge, the low one for the body.
    for (const auto& [hz, edge] : {std::pair{10000.0f, 1}, std::pair{6000.0f, 0}})
    {
        analyzer.mouseDown (mouse.press (at (hz)));
        analyzer.mouseUp (mouse.release (at (hz)));
        ASSERT_TRUE (analyzer.keyPressed (escape));
        ASSERT_FALSE (field (edge).isVisible());

        EXPECT_TRUE (analyzer.keyPressed (enter));
        EXPECT_TRUE (analyzer.fieldsShown) << hz;
        EXPECT_TRUE (field (edge).isVisible()) << hz;
        EXPECT_TRUE (field (edge).isEditing()) << hz;
        EXPECT_FALSE (field (edge).getBounds().isEmpty()) << hz;
        analyzer.keyPressed (escape);
    }
}

TEST_F (Band, AChangeFromTheHostMovesTheFieldsWithoutAGesture)
{
    analyzer.mouseDown (mouse.press (at (6000.0f)));
    const auto before = field (0).getBounds();

    auto* p = processor.parameters.getParameter ("bandLo");
    p->setValueNotifyingHost (p->convertTo0to1 (2000.0f));
    // The band's centre drops from about 6708 to 4472 Hz, and the fields follow it. The loop isn't
    // run in between, so the move has to happen within the parameter change itself.
    EXPECT_LT (field (0).getX(), before.getX());
    EXPECT_EQ (events, (std::vector<std::string>{"set bandLo"}));
}

TEST_F (Band, HidingThePaneEndsAnOpenGestureAndADraft)
{
    analyzer.mouseWheelMove (mouse.press (at (7000.0f), {}), MouseEvents::notch (0.5f));
    analyzer.mouseDown (mouse.press (at (6000.0f)));
    field (1).beginEdit();
    // The loop isn't run after the wheel notch, so the idle time can't be what ends the gestures
    // checked below.
    analyzer.setVisible (false);
    EXPECT_EQ (recorder.count ("end bandLo"), 1);
    EXPECT_EQ (recorder.count ("end bandHi"), 1);
    EXPECT_FALSE (field (1).isEditing());
}
