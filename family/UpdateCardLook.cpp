/*
 * Sizes, lays out and paints the update card and the scrim. cardHeight feeds cardBounds, which
 * centres the card in its parent area. layout then splits the card into rectangles that both
 * layoutCard and paintCard use, so buttons and text stay aligned. Whether an update is on offer
 * decides if the lower section exists, and it has to be answered alike in all of these steps.
 */
#include "family/UpdateCardLook.h"

#include "art/Store.h"
#include "family/Cards.h"
#include "updates/UpdatePanel.h"

namespace tamsic::family
{
namespace
{
    constexpr float titleTextHeight = 15.0f;
    constexpr float textHeight = 13.0f;
    constexpr float buttonTextHeight = 12.0f;

    juce::Font familyFont (float height, bool bold)
    {
        return art::Store::get().font (height, bold, 0.0f);
    }
} // namespace

// The button height passed in is ignored, so the text keeps one size on every key.
juce::Font UpdateCardLook::Keys::getTextButtonFont (juce::TextButton&, int)
{
    return familyFont (buttonTextHeight, true);
}

UpdateCardLook::UpdateCardLook (const Theme& t) : theme (t)
{
    keys.setAccent (theme.accentColour);
}

void UpdateCardLook::dressParts (updates::UpdatePanelParts& parts)
{
    // Download is the one lit key; a click does not turn it off.
    parts.download.setClickingTogglesState (false);
    parts.download.setToggleState (true, juce::dontSendNotification);
}

int UpdateCardLook::cardHeight (const updates::UpdateFacts& facts) const
{
    // These sums mirror the strips that layout cuts from the top; a strip added there needs its
    // height added here, or the last row is squeezed.
    auto height = 2 * grid.padY + grid.titleHeight + grid.lineHeight;
    if (facts.show)
        height += grid.sectionGap + 2 * grid.lineHeight + grid.buttonsGap + grid.buttonHeight;
    return height;
}

juce::Rectangle<int> UpdateCardLook::cardBounds (juce::Rectangle<int> area, const updates::UpdateFacts& facts) const
{
    // The side room is given up first: a narrow area still gets a card of minWidth.
    const auto width = juce::jlimit (grid.minWidth, grid.maxWidth, area.getWidth() - 2 * grid.sideRoom);
    return juce::Rectangle<int> (width, cardHeight (facts)).withCentre (area.getCentre());
}

juce::Rectangle<int> UpdateCardLook::refitCard (juce::Rectangle<int> parentArea, juce::Rectangle<int>,
                                                const updates::UpdateFacts& facts) const
{
    // The offer coming or going changes the height; the card stays centred.
    return cardBounds (parentArea, facts);
}

UpdateCardLook::Layout UpdateCardLook::layout (juce::Rectangle<int> area, bool offered) const
{
    Layout l;
    auto content = area.reduced (grid.padX, grid.padY);
    // Measured from the whole area, because the close key has its own height and is not cut from
    // the heading strip.
    l.close = juce::Rectangle<int> (area.getRight() - grid.padX - grid.closeWidth, area.getY() + grid.padY,
                                    grid.closeWidth, grid.closeHeight);
    auto heading = content.removeFromTop (grid.titleHeight);
    // The title stops one gap before the close key, and its width never drops below zero.
    l.title = heading.withRight (juce::jmax (heading.getX(), l.close.getX() - grid.buttonGap));
    l.subtitle = content.removeFromTop (grid.lineHeight);
    // Without an offer the remaining rectangles stay empty, so layoutCard gives both buttons no
    // size.
    if (offered)
    {
        content.removeFromTop (grid.sectionGap);
        l.sectionTitle = content.removeFromTop (grid.lineHeight);
        l.sentence = content.removeFromTop (grid.lineHeight);
        content.removeFromTop (grid.buttonsGap);
        auto row = content.removeFromTop (grid.buttonHeight);
        // Neither button may take more than half of what the gap leaves. In a row 210 wide with a
        // gap of 10, half is 100, so a button meant to be 120 wide is cut to 100.
        const auto half = juce::jmax (0, (row.getWidth() - grid.buttonGap) / 2);
        l.download = row.removeFromLeft (juce::jmin (grid.downloadWidth, half));
        row.removeFromLeft (grid.buttonGap);
        l.later = row.removeFromLeft (juce::jmin (grid.laterWidth, half));
    }
    return l;
}

void UpdateCardLook::layoutCard (juce::Rectangle<int> area, updates::UpdatePanelParts& parts,
                                 const updates::UpdateFacts& facts)
{
    const auto l = layout (area, facts.show);
    parts.close.setBounds (l.close);
    parts.download.setBounds (l.download);
    parts.later.setBounds (l.later);
}

void UpdateCardLook::paintCard (juce::Graphics& g, juce::Rectangle<int> area, const updates::UpdateFacts& facts)
{
    cards::slab (g, area.toFloat());
    const auto l = layout (area, facts.show);
    const auto write = [&g] (const juce::String& text, juce::Rectangle<int> r, juce::Font font, juce::Colour colour)
    {
        g.setFont (font);
        g.setColour (colour);
        // The last argument lets text that is too long end in an ellipsis.
        g.drawText (text, r, juce::Justification::centredLeft, true);
    };

    write ("Updates", l.title, familyFont (titleTextHeight, true), theme.textColour);
    write (updates::UpdatePanel::subtitle (facts), l.subtitle, familyFont (textHeight, false), theme.captionColour);
    if (!facts.show)
        return;

    g.setColour (theme.hairlineColour);
    // The hairline is one pixel high and lies halfway up the gap that layout leaves above the
    // section title.
    g.fillRect (l.sectionTitle.getX(), l.sectionTitle.getY() - grid.sectionGap / 2, l.sectionTitle.getWidth(), 1);
    write ("Update available", l.sectionTitle, familyFont (textHeight, true), theme.accentColour);
    write (updates::UpdatePanel::sentence (facts), l.sentence, familyFont (textHeight, false), theme.textColour);
}

void UpdateCardLook::paintScrim (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, grid.scrimAlpha)));
    g.fillRect (area);
}
} // namespace tamsic::family
