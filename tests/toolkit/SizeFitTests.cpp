/*
 * Checks how an editor size is brought into a given space and which part of a display counts as
 * usable. fitSize gets a wished size, a space and a callback that applies the limits to a
 * candidate, and returns a target with a notice. clampSize is that callback in most cases, so the
 * two are tested together; a hand-written callback then forces the search that follows when the
 * first candidate is too large. usableArea is tested apart, on plain rectangles, so no real screen
 * is needed.
 */
#include "toolkit/SizeFit.h"

#include <gtest/gtest.h>

using namespace brenn5::ui;

namespace
{
// The editor's limits: 550 x 340 to 2200 x 1360 at the 1100 x 680 aspect.
struct EditorLimits
{
    EditorLimits()
    {
        // Both limits have the aspect set below, 550 / 340 = 2200 / 1360 = 1100 / 680, so a fit
        // can land exactly on either one.
        constrainer.setSizeLimits (550, 340, 2200, 1360);
        constrainer.setFixedAspectRatio (1100.0 / 680.0);
    }

    juce::Point<int> operator() (juce::Point<int> size) { return clampSize (size, &constrainer, {40, 60, 1100, 680}); }

    juce::ComponentBoundsConstrainer constrainer;
};
} // namespace

TEST (SizeFit, FitsIntoTheSpaceWithTheNoticeOfWhatHappened)
{
    EditorLimits limits;

    struct Case
    {
        juce::Point<int> size, space, target;
        const char* notice;
    };

    // At the fixed aspect a height of 800 gives a width of 800 * 1100 / 680 = 1294.1, so 1294, and
    // a width of 1200 gives a height of 741.8, so 742. A space too small in just one direction,
    // such as 500 x 3000, still yields the minimum and its notice. The last row has room to spare,
    // yet counts as fitted because the upper limit cut the size.
    const Case cases[] = {
        {{1100, 680}, {1500, 900}, {1100, 680}, ""},
        {{1100, 680}, {1100, 680}, {1100, 680}, ""},
        {{1650, 1020}, {1400, 800}, {1294, 800}, sizeNotice::fitted},
        {{1650, 1020}, {1200, 1200}, {1200, 742}, sizeNotice::fitted},
        {{1100, 680}, {500, 300}, {550, 340}, sizeNotice::minimumTooLarge},
        {{1100, 680}, {500, 3000}, {550, 340}, sizeNotice::minimumTooLarge},
        {{3000, 2000}, {4000, 4000}, {2200, 1360}, sizeNotice::fitted},
    };

    for (const auto& c : cases)
    {
        const auto fit = fitSize (c.size, c.space, [&] (juce::Point<int> s) { return limits (s); });
        EXPECT_EQ (fit.target, c.target) << c.size.toString() << " into " << c.space.toString();
        EXPECT_EQ (fit.notice, c.notice) << c.size.toString() << " into " << c.space.toString();
    }
}

TEST (SizeFit, ClampsToTheConstrainerAndToOnePixel)
{
    EditorLimits limits;
    EXPECT_EQ (limits ({100, 100}), juce::Point<int> (550, 340));
    EXPECT_EQ (limits ({1100, 680}), juce::Point<int> (1100, 680));

    juce::Rectangle<int> current (10, 10, 50, 50);
    // Without a constrainer the floor is one pixel each way, so zero and negative sizes cannot get
    // through.
    EXPECT_EQ (clampSize ({0, -5}, nullptr, current), juce::Point<int> (1, 1));

    // Without an aspect the fit takes the smaller of size and space.
    juce::ComponentBoundsConstrainer free;
    free.setSizeLimits (100, 100, 5000, 5000);
    const auto fit =
        fitSize ({1600, 1000}, {1200, 1100}, [&] (juce::Point<int> s) { return clampSize (s, &free, current); });
    EXPECT_EQ (fit.target, juce::Point<int> (1200, 1000));
}

TEST (SizeFit, SearchesTheLargestScaledSizeWhenTheSmallerOfBothDoesNotFit)
{
    // The height follows the width, so the smaller of size and space comes out too high.
    const auto widthDriven = [] (juce::Point<int> s) { return juce::Point<int> (s.x, (int)std::lround (s.x * 0.618)); };

    const auto fit = fitSize ({1650, 1020}, {1400, 800}, widthDriven);
    EXPECT_EQ (fit.target, juce::Point<int> (1295, 800));
    EXPECT_EQ (fit.notice, sizeNotice::fitted);

    // Nothing fits: the smallest size the search tried, with its notice.
    const auto none =
        fitSize ({1650, 1020}, {0, 0},
                 [] (juce::Point<int> s) { return juce::Point<int> (juce::jmax (10, s.x), juce::jmax (10, s.y)); });
    EXPECT_EQ (none.target, juce::Point<int> (10, 10));
    EXPECT_EQ (none.notice, sizeNotice::minimumTooLarge);
}

TEST (SizeFit, TakesTheDisplayShowingMostOfTheEditorInsetFromItsEdges)
{
    const std::vector<DisplayArea> displays{
        {{0, 0, 1920, 1080}, {0, 25, 1920, 1055}},
        {{1920, 0, 1280, 800}, {1920, 0, 1280, 760}},
    };

    struct Case
    {
        juce::Rectangle<int> editor;
        std::optional<juce::Rectangle<int>> area;
    };

    // The second rectangle of a display is the one inset, by 16 at the sides and 32 at top and
    // bottom: 25 + 32 = 57 and 1055 - 64 = 991. The editor at x 1800 has 120 px on the first
    // display and 680 on the second, so the second wins.
    const Case cases[] = {
        {{100, 100, 800, 500}, juce::Rectangle<int> (16, 57, 1888, 991)},
        {{1800, 100, 800, 500}, juce::Rectangle<int> (1936, 32, 1248, 696)},
        // Off every display: the later one.
        {{-5000, -5000, 10, 10}, juce::Rectangle<int> (1936, 32, 1248, 696)},
    };

    for (const auto& c : cases)
        EXPECT_EQ (usableArea (c.editor, displays), c.area) << c.editor.toString();

    EXPECT_FALSE (usableArea ({0, 0, 10, 10}, {}).has_value());

    // Insets larger than the display leave a width and height of 0, not negative ones, and the
    // origin still moves by 16 and 32.
    const std::vector<DisplayArea> tiny{{{0, 0, 20, 40}, {0, 0, 20, 40}}};
    EXPECT_EQ (usableArea ({0, 0, 10, 10}, tiny), juce::Rectangle<int> (16, 32, 0, 0));
}
