/*
 * Draws a small pill-shaped button whose looks follow two mouse flags. The mouse handlers set or
 * clear hover and pressed and ask for a repaint; paint then chooses between a lit pill with
 * centred text and a glass chip with a dot before the text. Both ways pass the text through
 * fittedText, which measures it in the chip's own font. The setters only store, so the caller
 * repaints after them.
 */
#include "updates/UpdateChip.h"

#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPainters.h"
#include "toolkit/glass/GlassPalette.h"

namespace tamsic::updates
{
namespace
{
    const juce::String updateWord ("UPDATE");

    // A lit chip keeps 9 pixels for its rim; a chip at rest 19 for its rim and dot.
    constexpr float litRoom = 9.0f;
    constexpr float restRoom = 19.0f;
    constexpr float dotSize = 4.0f;
    constexpr float dotToText = 10.0f;
} // namespace

UpdateChip::UpdateChip()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void UpdateChip::setText (const juce::String& newText)
{
    text = newText;
}

void UpdateChip::setColour (juce::Colour accent)
{
    colour = accent;
}

juce::Font UpdateChip::font()
{
    auto f = brenn5::brandFont (9.5f, true);
    f.setExtraKerningFactor (0.14f);
    return f;
}

juce::String UpdateChip::fittedText (const juce::String& text, float width, bool lit)
{
    // The two rooms differ, so a text 105 wide in a chip of 118 is cut at rest, where 99 are left,
    // but whole when lit, with 109. A text such as "NO UPDATE" comes back whole however narrow the
    // chip.
    const auto room = width - (lit ? litRoom : restRoom);
    if (text.startsWith (updateWord + " ") && font().getStringWidthFloat (text) > room)
        return updateWord;
    return text;
}

void UpdateChip::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const auto r = brenn5::glass::clampedRect (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    const auto corner = (h - 1.0f) / 2.0f;
    g.setFont (font());

    if (hover || pressed)
    {
        brenn5::glass::drawWetPill (g, r.reduced (0.6f), colour, colour.brighter (0.35f), corner, pressed);
        g.setColour (brenn5::glass::textOnLight);
        g.drawText (fittedText (text, w, true), getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    brenn5::glass::drawGlassChip (g, r, corner, false, false);
    const auto shown = fittedText (text, w, false);
    const auto textWidth = font().getStringWidthFloat (shown);
    // Centres dot and text as one group: with w 118 and a text 60 wide, the dot starts at 24 and
    // the text runs from 34 to 94.
    const auto dotX = (w - 1.0f) / 2.0f + 0.5f - (textWidth + dotToText) / 2.0f;
    const auto dotY = (h - 1.0f) / 2.0f + 0.5f - dotSize / 2.0f;
    g.setColour (colour.withAlpha ((juce::uint8)0xe6));
    g.fillEllipse (dotX, dotY, dotSize, dotSize);

    g.setColour (shown.startsWith (updateWord) ? brenn5::glass::textHi : brenn5::glass::textDim);
    g.drawText (shown, juce::Rectangle<float> (dotX + dotToText, 0.0f, juce::jmax (0.0f, w - dotX - dotToText), h),
                juce::Justification::centredLeft, false);
}

void UpdateChip::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void UpdateChip::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void UpdateChip::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void UpdateChip::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
    // Called last, so the callback finds the chip already released.
    if (onClick)
        onClick();
}
} // namespace tamsic::updates
