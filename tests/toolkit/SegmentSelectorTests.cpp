/*
 * Runs a SegmentSelector on the "stereoMode" parameter and checks both directions: clicks, arrow
 * keys and wheel notches send complete gestures to the parameter, and parameter changes move the
 * selection. Handlers are called directly on a selector that is mostly 300 by 40, where the three
 * segments are 100 wide. select() moves the parameter from outside, which is why tests clear the
 * event list after it and before the input whose events they check.
 */
#include "core/ParameterLayout.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "toolkit/glass/SegmentSelector.h"

#include <gtest/gtest.h>

namespace
{
using M = juce::ModifierKeys;
using brenn5::glass::SegmentSelector;
using testing_support::MouseEvents;

// "stereoMode" has the three choices Stereo, Mid Focus and Sides.
struct SelectorFixture : ::testing::Test
{
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    std::vector<std::string>& events = recorder.events;
    juce::RangedAudioParameter& stereo = processor.parameter ("stereoMode");

    // The selector is bound to the fixture's parameter, so it must be gone before the processor
    // is; tests hold it in a local.
    std::unique_ptr<SegmentSelector> make (juce::String caption, bool vertical = false)
    {
        auto s = std::make_unique<SegmentSelector> (stereo, wispel::params::stereoChoices(), vertical, caption);
        s->setBounds (0, 0, 300, 40);
        return s;
    }

    void select (int index) { stereo.setValueNotifyingHost (stereo.convertTo0to1 ((float)index)); }
    int choice() { return (int)processor.plainValue ("stereoMode"); }
    const std::vector<std::string> oneChange{"begin stereoMode", "set stereoMode", "end stereoMode"};
};
} // namespace

TEST_F (SelectorFixture, AClickSelectsTheSegmentUnderItAsOneCompleteGesture)
{
    struct Row
    {
        float x, y;
        bool caption;
        int expected;
    };
    // Segments include their left edge: x = 99 is still the first and 100 the second. With a
    // caption the top 17 pixels (y 0 to 16) select nothing, so those rows keep the 0 set
    // beforehand.
    const Row rows[] = {
        {99, 20, false, 0}, {100, 20, false, 1}, {299, 20, false, 2}, {250, 10, true, 0},
        {250, 16, true, 0}, {250, 17, true, 2},  {150, 39, true, 1},
    };

    for (const auto& row : rows)
    {
        select (0);
        events.clear();
        auto selector = make (row.caption ? "STEREO" : "");
        MouseEvents mouse (*selector);
        selector->mouseDown (mouse.press ({row.x, row.y}));

        EXPECT_EQ (choice(), row.expected) << row.x << "," << row.y;
        EXPECT_EQ (selector->getSelected(), row.expected);
        // A click on the segment already selected, or on the caption, sends nothing at all.
        EXPECT_EQ (events, row.expected == 0 ? std::vector<std::string>{} : oneChange) << row.x << "," << row.y;
    }
}

TEST_F (SelectorFixture, HoverFollowsTheSegmentsAndNotTheCaption)
{
    auto selector = make ("STEREO");
    MouseEvents mouse (*selector);
    // The empty modifiers stand for a pointer moving with no button down.
    selector->mouseMove (mouse.press ({150, 30}, {}));
    EXPECT_EQ (selector->getHovered(), 1);
    selector->mouseMove (mouse.press ({150, 5}, {}));
    EXPECT_EQ (selector->getHovered(), -1);
    selector->mouseMove (mouse.press ({250, 30}, {}));
    selector->mouseExit (mouse.press ({250, 30}, {}));
    EXPECT_EQ (selector->getHovered(), -1);
}

TEST_F (SelectorFixture, VerticalSegmentsStackFromTheTop)
{
    auto selector = make ("", true);
    selector->setBounds (0, 0, 80, 90);
    // 90 / 3 = 30 per segment: y = 29 ends the first, 30 begins the second, and 90 is already
    // outside, which gives -1.
    EXPECT_EQ (selector->segmentAt ({40, 29}), 0);
    EXPECT_EQ (selector->segmentAt ({40, 30}), 1);
    EXPECT_EQ (selector->segmentAt ({40, 89}), 2);
    EXPECT_EQ (selector->segmentAt ({40, 90}), -1);
}

TEST_F (SelectorFixture, TheParameterMovesTheSelectionRoundingHalfAwayFromZero)
{
    auto selector = make ("");
    select (2);
    EXPECT_EQ (selector->getSelected(), 2);

    // On a float parameter (0 to 24) values between choices round, and past the end they stop.
    auto& range = processor.parameter ("range");
    SegmentSelector onFloat (range, wispel::params::stereoChoices(), false, {});
    struct Row
    {
        float value;
        int shown;
    };
    // 1.5 and 0.5 go up to 2 and 1, and 10 is held at the last index, 2.
    for (const auto& row : {Row{1.5f, 2}, Row{1.4f, 1}, Row{0.5f, 1}, Row{10.0f, 2}, Row{0.0f, 0}})
    {
        range.setValueNotifyingHost (range.convertTo0to1 (row.value));
        EXPECT_EQ (onFloat.getSelected(), row.shown) << row.value;
    }
}

TEST_F (SelectorFixture, ArrowKeysStepWithoutModifiersAndStopAtTheEnds)
{
    auto selector = make ("");
    struct Row
    {
        int from;
        juce::KeyPress key;
        bool handled;
        int to;
    };
    // Both axes work in a horizontal selector. An arrow at either end is still handled, so it does
    // not travel on to the parent, but it sends no events.
    const Row rows[] = {
        {0, juce::KeyPress (juce::KeyPress::upKey), true, 0},
        {2, juce::KeyPress (juce::KeyPress::downKey), true, 2},
        {1, juce::KeyPress (juce::KeyPress::rightKey), true, 2},
        {1, juce::KeyPress (juce::KeyPress::leftKey), true, 0},
        {1, juce::KeyPress (juce::KeyPress::upKey, M::shiftModifier, 0), false, 1},
        {1, juce::KeyPress ('a'), false, 1},
    };

    for (const auto& row : rows)
    {
        select (row.from);
        events.clear();
        EXPECT_EQ (selector->keyPressed (row.key), row.handled) << row.key.getTextDescription();
        EXPECT_EQ (choice(), row.to) << row.key.getTextDescription();
        EXPECT_EQ (events.size(), row.from == row.to ? 0u : 3u);
    }
}

TEST_F (SelectorFixture, FastWheelNotchesUpwardStopAtTheFirstSegment)
{
    auto selector = make ("");
    select (2);
    events.clear();
    MouseEvents mouse (*selector);
    // Five notches from index 2 need only two steps to reach 0; the other three send nothing.
    for (int i = 0; i < 5; ++i)
        selector->mouseWheelMove (mouse.wheelAt(), MouseEvents::notch (0.1f));

    EXPECT_EQ (choice(), 0);
    EXPECT_EQ (events.size(), 6u) << "two complete gestures";
    EXPECT_EQ (std::vector<std::string> (events.begin(), events.begin() + 3), oneChange);
}

TEST_F (SelectorFixture, DescribesItselfForAccessibility)
{
    EXPECT_EQ (make ("STEREO")->getTitle(), "STEREO");
    auto plain = make ("");
    EXPECT_EQ (plain->getTitle(), "Selector");
    EXPECT_EQ (plain->getDescription(), "Stereo, Mid Focus, Sides");
    EXPECT_TRUE (plain->getWantsKeyboardFocus());
}

TEST_F (SelectorFixture, TheLitPillSitsOnTheSelectedSegment)
{
    auto selector = make ("");
    // The pill is recognised by its red, which must exceed green by more than 80. Row 10 is read
    // at x = 20, 120 and 280, one point in each segment.
    const auto litAt = [&] (int x)
    {
        juce::Image image (juce::Image::ARGB, 300, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        selector->paint (g);
        const auto c = image.getPixelAt (x, 10);
        return c.getRed() > c.getGreen() + 80;
    };

    select (1);
    EXPECT_FALSE (litAt (20));
    EXPECT_TRUE (litAt (120));
    select (2);
    EXPECT_FALSE (litAt (120));
    EXPECT_TRUE (litAt (280));
}
