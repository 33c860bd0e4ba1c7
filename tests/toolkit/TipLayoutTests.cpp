/*
 * Checks how a tooltip's parts become lines of styled text and how wide that text is set.
 * makeTooltipLayout wraps a tip at a given width and gives title, lead, more and footer their own
 * font and colour. fitTextWidth chooses the width, and the tests judge its choice by laying the
 * same tip out again and counting lines. Relations between widths are compared instead of exact
 * text widths, as those depend on the font.
 */
#include "toolkit/TipLayout.h"

#include "toolkit/TipText.h"
#include "toolkit/glass/BrandFont.h"

#include <gtest/gtest.h>

using namespace brenn5::ui;
using namespace brenn5::ui::detail;

namespace
{
int linesAt (const juce::String& tip, float width, const TooltipStyle& style)
{
    return makeTooltipLayout (tip, width, style).getNumLines();
}
} // namespace

TEST (TipLayout, LaysOutEachPartInItsFontAndColour)
{
    TooltipStyle style;
    // Three different colours let a run reveal which part's style it received.
    style.titleColour = juce::Colours::red;
    style.bodyColour = juce::Colours::green;
    style.smallColour = juce::Colours::blue;

    const auto layout =
        makeTooltipLayout (preShaped ({"Band", "Lead line.", "More line.", "Footer line."}), 278, style);
    // Each part is short enough for one line at 278, so the line index equals the part index. The
    // assertion has to stop the test here, because the code below indexes the lines directly.
    ASSERT_EQ (layout.getNumLines(), 4);

    const auto& title = *layout.getLine (0).runs[0];
    EXPECT_EQ (title.colour, juce::Colours::red);
    EXPECT_TRUE (title.font.isBold());
    EXPECT_FLOAT_EQ (title.font.getHeight(), 10.5f);
    EXPECT_FLOAT_EQ (title.font.getExtraKerningFactor(), 0.08f);

    const auto& lead = *layout.getLine (1).runs[0];
    EXPECT_EQ (lead.colour, juce::Colours::green);
    EXPECT_FALSE (lead.font.isBold());
    EXPECT_FLOAT_EQ (lead.font.getHeight(), 12.5f);

    for (const int line : {2, 3})
    {
        EXPECT_EQ (layout.getLine (line).runs[0]->colour, juce::Colours::blue);
        EXPECT_FLOAT_EQ (layout.getLine (line).runs[0]->font.getHeight(), 11.5f);
    }

    // The style's own font source, and a title kept in its own case, narrower than upper case.
    int asked = 0;
    // The counter proves that the layout takes its fonts from this callback when one is set.
    style.font = [&asked] (float height, bool bold)
    {
        ++asked;
        return brenn5::brandFont (height, bold);
    };
    style.titleUpperCase = false;
    const auto titleOnly = preShaped ({"Band", "", "", ""});
    const auto mixed = makeTooltipLayout (titleOnly, 278, style);
    EXPECT_GT (asked, 0);
    TooltipStyle upper;
    EXPECT_LT (mixed.getWidth(), makeTooltipLayout (titleOnly, 278, upper).getWidth());

    // Missing parts leave no empty lines.
    EXPECT_EQ (makeTooltipLayout (preShaped ({"", "Lead only.", "", ""}), 278, style).getNumLines(), 1);
}

TEST (TipLayout, ChoosesBalancedWidthsBetween40And278)
{
    const TooltipStyle style;

    // One line: as wide as its text and about a pixel more.
    const auto word = juce::String ("Bypass");
    const auto wordWidth = makeTooltipLayout (word, 278, style).getWidth();
    const auto oneLine = fitTextWidth (word, style);
    EXPECT_GE (oneLine, wordWidth);
    // Leaves room for rounding up and a little slack: a text 33.4 wide may give at most 37.
    EXPECT_LE (oneLine, std::ceil (wordWidth) + 3.0f);
    EXPECT_EQ (linesAt (word, oneLine, style), 1);

    // Several lines: as narrow as it goes without another line.
    const juce::String tip = "How much of each ess is taken off, from a light touch to a firm cut that keeps the "
                             "voice clear and the esses soft, with the range setting how deep the cut may go.";
    const auto lines = linesAt (tip, 278, style);
    // With a single line there would be nothing to balance, and the checks below would prove
    // nothing.
    ASSERT_GE (lines, 2);
    const auto balanced = fitTextWidth (tip, style);
    EXPECT_LE (balanced, 278.0f);
    EXPECT_EQ (linesAt (tip, balanced, style), lines);
    // Two pixels less must cost another line, which places the chosen width within two pixels of
    // the narrowest one that keeps the line count.
    EXPECT_GT (linesAt (tip, balanced - 2.0f, style), lines);

    // Never narrower than 40, even for a title and a one-letter lead.
    EXPECT_FLOAT_EQ (fitTextWidth (juce::String (juce::CharPointer_UTF8 ("T \xe2\x80\x94 a")), style), 40.0f);
}
