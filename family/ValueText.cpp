/*
 * Draws a parameter's value as a number with its unit beside it, and supplies the text conversions
 * that the inherited entry behaviour uses. setShown installs one formatter for both painting and
 * editable text, so the two agree on number and unit. resized hands font, bounds and colours to
 * the inherited editor, while paint reads theme, valueSize and anchor afresh on every call. During
 * editing paint draws only the field behind the editor and, after a refusal, the mark.
 */
#include "family/ValueText.h"

#include "art/Store.h"
#include "family/Fade.h"

#include <cmath>

namespace tamsic::family
{

namespace
{
    float nearest (float v)
    {
        // In the default rounding mode ties go to the even number, so 2.5 becomes 2, where
        // std::round gives 3.
        return std::nearbyint (v);
    }

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }
} // namespace

ValueText::ValueText (juce::RangedAudioParameter& p, juce::String boxName, juce::String tooltip,
                      tamsic::GuardedUndo* undoGuard)
    : ParameterValueEntry (p, std::move (boxName), std::move (tooltip), undoGuard)
{
    captionOnTop = false;
    editor.setJustification (juce::Justification::centred);
    editor.setInputRestrictions (64);
    setShown ({}, {});
}

void ValueText::setShown (Format format, Parse parse)
{
    // Neither branch leaves formatter empty, which paint relies on: it calls formatter without a
    // check, and an empty std::function would throw.
    formatter = format ? std::move (format) : [&p = parameter] (float v) { return shownForParameter (p, v); };

    // The formatter is copied into the lambda, so the text function does not depend on this
    // object's member.
    auto toText = [f = formatter] (float v)
    {
        const auto shown = f (v);
        return shown.unit.isEmpty() ? shown.number : shown.number + " " + shown.unit;
    };
    auto fromText = parse ? std::move (parse)
                          : Parse ([&p = parameter] (const juce::String& text) { return parseForParameter (p, text); });
    setValueTextFunctions (std::move (toText), std::move (fromText));
}

void ValueText::resized()
{
    // The editor keeps the font and colours given here until the next call, so theme, valueSize
    // and scale must be set before the box is laid out.
    setEditorFont (art::Store::get().font (valueSize * scale, true, 0.0f));
    editor.setCaretVisible (true);
    // One pixel is left free on each side for the outline that paint draws there; the limits keep
    // a box narrower than 2 pixels from getting a negative size.
    editor.setBounds (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
    setColours (juce::Colours::transparentBlack, theme.textColour, theme.accentColour);
}

void ValueText::paint (juce::Graphics& g)
{
    auto& store = art::Store::get();
    const auto w = float (getWidth()), h = float (getHeight());

    if (editing || errorShown)
    {
        const juce::Rectangle<float> field (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
        const auto corner = 3.0f * scale;
        const auto outline = errorShown ? theme.alertColour : theme.dimColour.withAlpha (juce::uint8 (0x99));
        g.setColour (juce::Colour (0xff0b0d11));
        g.fillRoundedRectangle (field, corner);
        g.setColour (outline);
        g.drawRoundedRectangle (field, corner, 1.0f);

        if (errorShown)
        {
            // The mark is drawn in the colour last set for the outline, which is the alert colour
            // whenever errorShown is set.
            const auto m = juce::jmin (getWidth(), juce::roundToInt (14.0f * scale));
            g.setFont (store.font (13.0f * scale, false, 0.0f));
            g.drawText ("!", juce::Rectangle<int> (getWidth() - m, 0, m, getHeight()), juce::Justification::centred,
                        false);
        }
    }

    // The editor shows the text itself now; drawing the value too would put a second text behind
    // it.
    if (editing)
        return;

    const auto shown = formatter (shownValue);
    const auto numberFont = store.font (valueSize * scale, true, 0.0f);
    const auto nw = textWidth (numberFont, shown.number);
    const auto nh = numberFont.getHeight();

    float gap = 0.0f, uw = 0.0f;
    if (shown.unit.isNotEmpty())
    {
        gap = 4.0f * scale;
        uw = textWidth (store.font (juce::jmax (10.0f, 0.72f * valueSize) * scale, false, 0.0f), shown.unit);
    }

    // Number, gap and unit are centred as one row: with the anchor at 40 and widths of 30, 4 and
    // 10, the row starts at 40 - 22 = 18.
    const auto x0 = std::round (anchor.x - (nw + gap + uw) / 2.0f);
    const auto y0 = nearest (anchor.y - nh / 2.0f);
    const auto rowHeight = nearest (nh);
    const auto enabled = isEnabled();
    const auto alpha = enabled ? 1.0f : 0.4f;

    g.setFont (numberFont);
    g.setColour (faded (theme.textColour, alpha));
    // The 2 spare pixels make up for a width that was rounded down, such as 30.4 to 30.
    g.drawText (shown.number, juce::Rectangle<float> (x0, y0, nearest (nw) + 2.0f, rowHeight),
                juce::Justification::centredLeft, false);

    if (shown.unit.isNotEmpty())
    {
        // The unit box fits either unit font, so the text never clips.
        const auto unitFont = store.font (juce::jmax (11.0f, 0.72f * valueSize) * scale, false, 0.0f);
        const auto unitWidth = juce::jmax (uw, textWidth (unitFont, shown.unit));
        g.setFont (unitFont);
        g.setColour (
            faded (theme.dimColour.interpolatedWith (theme.captionColour, theme.shape[Theme::unitTextMix]), alpha));
        // The unit is moved down within the number's row because its font is usually smaller: at
        // valueSize 15 and scale 1 the shift of 1.5 rounds to 2 pixels.
        g.drawText (shown.unit,
                    juce::Rectangle<float> (std::trunc (x0 + nw + gap), y0 + nearest (0.1f * valueSize * scale),
                                            nearest (unitWidth) + 2.0f, rowHeight),
                    juce::Justification::centredLeft, false);
    }

    // Passing true counts child components as well, so hover or focus on a child also shows the
    // underline.
    if (enabled && (isMouseOver (true) || hasKeyboardFocus (true)))
    {
        g.setColour (theme.dimColour.withAlpha (juce::uint8 (0xb2)));
        g.fillRect (juce::Rectangle<float> (x0, h - 2.0f, nw + gap + uw, 1.0f));
    }
}

} // namespace tamsic::family
