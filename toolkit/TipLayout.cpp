/*
 * Turns a tooltip string into wrapped, styled text and finds a compact width for it.
 * makeTooltipLayout splits the tip into parts, joins them into one attributed string and wraps
 * that. fitTextWidth lays the whole tip out again for each width it tries and compares line
 * counts, so its cost grows with the number of tries.
 */
#include "toolkit/TipLayout.h"

#include "toolkit/TipText.h"
#include "toolkit/glass/BrandFont.h"

#include <cmath>

namespace brenn5::ui::detail
{
namespace
{
    constexpr float minBalancedWidth = 40.0f;
    constexpr float balancedShare = 0.45f;
    constexpr int widthStep = 2;
    constexpr int maxBisectionRounds = 9;

    juce::Font fontOf (const TooltipStyle& style, float height, bool bold)
    {
        return style.font != nullptr ? style.font (height, bold) : brenn5::brandFont (height, bold);
    }

    // A font without a glyph for the word joiner would draw its missing-glyph box.
    juce::String withoutJoinersItCannotHide (const juce::String& text, const juce::Font& font)
    {
        const auto joiner = juce::String::charToString (wordJoiner);

        // A joiner with any measured width counts as visible. Removing it lets the line break
        // after the hyphen again.
        if (!text.contains (joiner) || font.getStringWidthFloat (joiner) <= 0.0f)
            return text;

        return text.removeCharacters (joiner);
    }

    int linesAt (const juce::String& tip, float width, const TooltipStyle& style)
    {
        return makeTooltipLayout (tip, width, style).getNumLines();
    }
} // namespace

juce::TextLayout makeTooltipLayout (const juce::String& tip, float width, const TooltipStyle& style)
{
    const auto parts = partsOf (tip);

    juce::AttributedString text;
    text.setLineSpacing (2.0f);
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);

    const auto append = [&text] (const juce::String& part, const juce::Font& font, juce::Colour colour)
    {
        if (part.isEmpty())
            return;

        // The line break goes in front of a part only when there is text already, so a tip without
        // a title does not open with a blank line.
        text.append ((text.getText().isEmpty() ? juce::String() : juce::String ("\n")) +
                         withoutJoinersItCannotHide (keepTogether (part), font),
                     font, colour);
    };

    const auto title = style.titleUpperCase ? parts.title.toUpperCase() : parts.title;
    append (title, fontOf (style, style.titleHeight, style.titleBold).withExtraKerningFactor (style.titleKerning),
            style.titleColour);
    append (parts.lead, fontOf (style, style.bodyHeight, false), style.bodyColour);

    const auto small = fontOf (style, style.smallHeight, false);
    append (parts.more, small, style.smallColour);
    append (parts.footer, small, style.smallColour);

    juce::TextLayout layout;
    layout.createLayout (text, width);
    return layout;
}

float fitTextWidth (const juce::String& tip, const TooltipStyle& style)
{
    const auto full = makeTooltipLayout (tip, maxTipTextWidth, style);
    const auto lines = full.getNumLines();
    // A widest line of 120.3 gives 122 as the first width to try. Wider ones follow until the tip
    // needs no more lines than at the maximum width.
    auto w = (int)std::ceil (full.getWidth()) + 1;
    auto best = maxTipTextWidth;

    for (; (float)w < maxTipTextWidth; w += widthStep)
    {
        if (linesAt (tip, (float)w, style) <= lines)
        {
            best = (float)w;
            break;
        }
    }

    if (lines >= 2)
    {
        const auto lo = juce::jmax (balancedShare * best, minBalancedWidth);

        if (linesAt (tip, lo, style) <= lines)
        {
            best = lo;
        }
        else
        {
            auto low = lo;

            // Here best keeps the line count and low exceeds it. With best at 200 and low at 90
            // the first mid is 145: if it keeps the count 117 comes next, otherwise 172.
            for (int round = 0; round < maxBisectionRounds && best - low > 1.0f; ++round)
            {
                const auto mid = std::floor ((best + low) / 2.0f);

                if (linesAt (tip, mid, style) <= lines)
                    best = mid;
                else
                    low = mid;
            }
        }
    }

    return best;
}
} // namespace brenn5::ui::detail
