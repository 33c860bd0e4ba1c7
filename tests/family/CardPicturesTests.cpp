/*
 * Paints the family's cards, shortcut rows and tooltip over a mock editor face and saves the
 * results as PNG files to be judged by eye. The first test lays out a card by hand from the look's
 * own paint calls; the second lets ShortcutSheet build itself over the face at two heights. The
 * assertions cover only that something was shown and saved, not how it looks.
 */
#include "art/Store.h"
#include "family/Cards.h"
#include "family/ShortcutSheetLook.h"
#include "family/TooltipStyle.h"
#include "tests/family/ProductShortcutRows.h"
#include "tests/support/SavePng.h"
#include "toolkit/ShortcutSheet.h"
#include "toolkit/TooltipCardLookAndFeel.h"

#include <gtest/gtest.h>

using tamsic::family::ShortcutSheetLook;
using tamsic::family::Theme;
namespace cards = tamsic::family::cards;

namespace
{
// A stand-in for the editor's face: dark panels with a few bright marks, so that the scrim and
// the card's edge can be judged against something.
struct Face : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff20262d));
        g.setColour (juce::Colour (0xff2c343d));

        // Panels are 220 wide and repeat every 260, leaving gaps of 40. At a width of 760 they
        // start at 40, 300 and 560, and the last one is cut off at the right edge.
        for (int x = 40; x < getWidth(); x += 260)
            g.fillRoundedRectangle (juce::Rectangle<int> (x, 40, 220, getHeight() - 80).toFloat(), 10.0f);

        g.setColour (Theme{}.accentColour);

        for (int x = 80; x < getWidth(); x += 260)
            g.fillEllipse (juce::Rectangle<int> (x, getHeight() / 2 - 50, 100, 100).toFloat());
    }
};

// Paints the component with its children into a transparent image, so no window is needed and a
// sheet lying over the face is included.
juce::Image snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (CardPictures, ACardWithATitleASentenceAndKeyWords)
{
    Face face;
    face.setSize (760, 320);
    auto image = snapshot (face);
    juce::Graphics g (image);

    // A slab card as the shortcut sheet paints it, with a few of the product's rows.
    const Theme theme;
    ShortcutSheetLook look (theme);
    const auto rows = testing_support::productShortcutRows().rows;
    const juce::Rectangle<int> card{24, 24, 400, 272};
    cards::slab (g, card.toFloat());
    g.setColour (theme.textColour);
    g.setFont (tamsic::family::art::Store::get().font (15.0f, true, 0.0f));
    g.drawText ("Keyboard shortcuts", card.getX() + 26, card.getY() + 18, card.getWidth() - 52, 26,
                juce::Justification::centredLeft, true);

    // Measured once and passed to each row, so that both sections use the same key column.
    const auto keysWidth = look.keysColumnWidth (rows, 0, 7);
    // From here y walks down the card: 76 for the first heading, 106 for the four rows, 202 for
    // the second heading and 250 for the last row, which ends at 274, inside the card's bottom
    // edge at 296.
    auto y = card.getY() + 52;
    look.paintSection (g, juce::Rectangle<int> (card.getX() + 26, y, card.getWidth() - 52, 30).toFloat(), rows[0].group,
                       true);
    y += 30;

    // These indices are unchecked, and with 20 and 22 below they need a table of at least 23 rows.
    for (const auto index : {1, 3, 5, 6})
    {
        look.paintRow (g, {card.getX() + 26, y, card.getWidth() - 52, 24}, keysWidth, rows[(size_t)index]);
        y += 24;
    }

    look.paintSection (g, juce::Rectangle<int> (card.getX() + 26, y, card.getWidth() - 52, 48).toFloat(),
                       rows[20].group, false);
    y += 48;
    look.paintRow (g, {card.getX() + 26, y, card.getWidth() - 52, 24}, keysWidth, rows[22]);

    // A tooltip card in the family style, placed on the face beside a control.
    brenn5::ui::TooltipCardLookAndFeel tooltipLook;
    tooltipLook.setStyle (tamsic::family::tooltipStyle());
    // Begins to the right of the card, which ends at x 424, to keep the tooltip off it.
    const juce::Rectangle<int> face2{440, 0, 320, 320};
    const auto tip = juce::String::fromUTF8 (
        "AMOUNT \xe2\x80\x94 How far each ess is taken down, up to 24 dB. Drag, or double-click the value to type it.");
    auto bounds = tooltipLook.getTooltipBounds (tip, {600, 60}, face2);
    ASSERT_FALSE (bounds.isEmpty());
    {
        // drawTooltip gets only a size and paints from the origin, so the origin is moved to the
        // tooltip's place and restored afterwards.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (bounds.getPosition());
        tooltipLook.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    }

    EXPECT_TRUE (testing_support::savePng (image, "cards.png").existsAsFile());
}

TEST (CardPictures, TheShortcutSheetInTheFamilyLook)
{
    for (const auto& [name, height] : {std::pair{"shortcut-sheet.png", 680}, {"shortcut-sheet-compact.png", 400}})
    {
        Face editor;
        editor.setSize (1100, height);
        // Declared after the face so that it is destroyed first, while the component it was shown
        // over still exists.
        std::unique_ptr<brenn5::ui::ShortcutSheet> sheet;
        brenn5::ui::ShortcutSheet::show (editor, sheet, testing_support::productShortcutRows(),
                                         std::make_shared<ShortcutSheetLook> (Theme{}));
        ASSERT_TRUE (sheet->isVisible());
        EXPECT_TRUE (testing_support::savePng (snapshot (editor), name).existsAsFile());
    }
}
