/*
 * Picks fonts by role and measures and draws text with them. Both width and draw go through font
 * and shown, so a measured width includes the upper-casing and kerning that will be painted. Sizes
 * are design units multiplied by scale, so a change of scale needs no other update here.
 */
#include "controller/SheetLook.h"

#include "toolkit/glass/BrandFont.h"

#include <cmath>

namespace tamsic::midi
{
juce::Font SheetLook::font (Role role) const
{
    // A provider replaces the built-in sizes entirely and receives the scale, which it has to
    // apply itself.
    if (theme.fontProvider)
        return theme.fontProvider (role, scale);

    switch (role)
    {
    case Role::title:
        return brenn5::brandFont (12.0f * scale, false).withExtraKerningFactor (0.2f);
    case Role::caption:
        return brenn5::brandFont (10.0f * scale, false).withExtraKerningFactor (0.12f);
    case Role::note:
        return brenn5::brandFont (11.0f * scale, false);
    case Role::body:
    case Role::field:
    case Role::word:
        break;
    }

    // Body, field and word share this font.
    return brenn5::brandFont (13.0f * scale, false);
}

juce::String SheetLook::shown (Role role, const juce::String& text) const
{
    const auto upper = (role == Role::title && theme.upperTitles) || (role == Role::caption && theme.upperCaptions);
    return upper ? text.toUpperCase() : text;
}

float SheetLook::width (Role role, const juce::String& text) const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font (role), shown (role, text), 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

void SheetLook::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, Role role,
                      juce::Colour colour, juce::Justification justification) const
{
    g.setColour (colour);
    g.setFont (font (role));
    g.drawText (shown (role, text), area, justification, true);
}

int SheetLook::units (float n) const noexcept
{
    // 6 units at scale 0.75 are 4.5, which gives 4.
    return (int)std::nearbyint (n * scale);
}

const SheetLook& SheetLook::fallback()
{
    static const SheetLook look;
    return look;
}
} // namespace tamsic::midi
