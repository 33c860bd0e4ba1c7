/*
 * Checks how the update card is sized, centred and laid out, first on the look alone and then on a
 * live notice. The geometry tests pass made-up facts straight to the look. The notice tests store
 * an offer in the settings, create a notice, give it the look and open its panel, in that order.
 * Expected bounds come from the same look, so those tests check that the notice follows it, while
 * the first test pins the numbers.
 */
#include "family/UpdateCardLook.h"
#include "tests/support/SavePng.h"
#include "tests/support/ScopedSettingsHome.h"
#include "toolkit/Settings.h"
#include "updates/UpdateNotice.h"

#include <gtest/gtest.h>

using tamsic::family::Theme;
using tamsic::family::UpdateCardLook;
using tamsic::updates::UpdateFacts;
using tamsic::updates::UpdateNotice;

namespace
{
// Nothing listens there; these notices are never on screen and never ask anyway.
const juce::String nowhere = "http://127.0.0.1:9/api/updates";

// Only show differs between calls, so a difference in height or bounds comes from the offer being
// shown or not.
UpdateFacts offer (bool show)
{
    UpdateFacts facts;
    facts.show = show;
    facts.latest = "1.1";
    facts.current = "1.0.4";
    return facts;
}

// Call it after creating the ScopedSettingsHome and before the notice, as both callers do. The
// keys contain the same "Wspl" that the notices are created with, and the check time is stored as
// text in milliseconds.
void cacheOffer()
{
    brenn5::ui::Settings settings;
    settings.setValue ("updates.Wspl.latest", "1.1");
    settings.setValue ("updates.Wspl.checkedAt", juce::String (juce::Time::currentTimeMillis()));
}
} // namespace

TEST (UpdateCardLook, TheCardIsCentredAtALimitedWidthAndGrowsForTheOffer)
{
    const UpdateCardLook look (Theme{});
    const auto plain = look.cardHeight (offer (false));
    const auto offered = look.cardHeight (offer (true));
    EXPECT_EQ (plain, 18 + 26 + 20 + 18);
    // The offer adds 96 to the plain 82, which makes a card 178 high.
    EXPECT_EQ (offered, plain + 12 + 40 + 14 + 30);

    struct Case
    {
        int width, cardWidth;
    };
    // The width stops growing at 440: areas of 1100 and 2000 get the same card.
    for (const auto& c : {Case{300, 280}, Case{500, 380}, Case{1100, 440}, Case{2000, 440}})
    {
        const juce::Rectangle<int> area (0, 0, c.width, 680);
        const auto card = look.cardBounds (area, offer (true));
        EXPECT_EQ (card.getWidth(), c.cardWidth) << c.width;
        EXPECT_EQ (card.getHeight(), offered);
        // Areas and cards have even sizes here, so integer halving loses nothing and the centres
        // can match exactly.
        EXPECT_EQ (card.getCentre(), area.getCentre());
        // The rectangle {1, 2, 3, 4} is deliberately unrelated to the result: refitting has to
        // work from the area and the facts, not from the card's present bounds.
        EXPECT_EQ (look.refitCard (area, {1, 2, 3, 4}, offer (false)), look.cardBounds (area, offer (false)));
    }
}

TEST (UpdateCardLook, TextsAndKeysStayInsideTheCardWithoutOverlapping)
{
    const UpdateCardLook look (Theme{});
    // The three card widths that the areas in the test above lead to.
    for (const auto width : {280, 380, 440})
    {
        SCOPED_TRACE (width);
        const juce::Rectangle<int> card (0, 0, width, look.cardHeight (offer (true)));
        const auto l = look.layout (card, true);
        const juce::Rectangle<int> parts[] = {l.title,    l.subtitle, l.sectionTitle, l.sentence,
                                              l.download, l.later,    l.close};
        for (size_t i = 0; i < std::size (parts); ++i)
        {
            // Needed for the overlap check too, because an empty rectangle intersects nothing and
            // would pass it.
            EXPECT_FALSE (parts[i].isEmpty()) << i;
            EXPECT_TRUE (card.reduced (look.grid.padX, look.grid.padY).contains (parts[i])) << i;
            // Starting at i + 1 compares each pair once and never a part with itself.
            for (size_t j = i + 1; j < std::size (parts); ++j)
                EXPECT_FALSE (parts[i].intersects (parts[j])) << i << " and " << j;
        }
    }
    // Without an offer the download key gets empty bounds.
    EXPECT_TRUE (look.layout ({0, 0, 440, 100}, false).download.isEmpty());
}

TEST (UpdateCardLook, OnANoticeTheCardRefitsWhenTheOfferIsPutOffAndDownloadStaysLit)
{
    testing_support::ScopedSettingsHome home;
    cacheOffer();
    UpdateNotice notice ("Wspl", Theme{}.accentColour, nowhere);
    notice.setBounds (0, 0, 1100, 680);
    // The test keeps its own reference to ask the same look for the expected bounds.
    auto look = std::make_shared<UpdateCardLook> (Theme{});
    notice.setLook (look);
    notice.openPanel();

    auto& panel = notice.getPanel();
    // Compares addresses: the panel has to use the very LookAndFeel object that belongs to this
    // look.
    EXPECT_EQ (&panel.getLookAndFeel(), &look->lookAndFeel());
    EXPECT_EQ (panel.getBounds(), look->cardBounds (notice.getLocalBounds(), offer (true)));
    EXPECT_TRUE (panel.downloadButton().getToggleState());
    // The button is a child of the panel, so the layout is asked for in the panel's local
    // coordinates, not the notice's.
    EXPECT_EQ (panel.downloadButton().getBounds(), look->layout (panel.getLocalBounds(), true).download);

    // Putting the offer off leaves the panel open but shrinks it from 178 to 82, so in the 680
    // high notice its top moves from 251 to 299.
    notice.putOff();
    EXPECT_TRUE (notice.isOpen());
    EXPECT_EQ (panel.getBounds(), look->cardBounds (notice.getLocalBounds(), offer (false)));
    EXPECT_EQ (panel.closeButton().getBounds(), look->layout (panel.getLocalBounds(), false).close);
    EXPECT_TRUE (panel.downloadButton().getToggleState());
}

TEST (UpdateCardLook, PictureOfTheOpenPanelInTheFamilyLook)
{
    testing_support::ScopedSettingsHome home;
    cacheOffer();
    // Room for both pictures side by side: 1100 + 20 + 520.
    juce::Image image (juce::Image::ARGB, 1640, 680, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);

    int x = 0;
    for (const auto putOff : {false, true})
    {
        const auto width = putOff ? 520 : 1100;
        UpdateNotice notice ("Wspl", Theme{}.accentColour, nowhere);
        notice.setBounds (0, 0, width, 680);
        notice.setLook (std::make_shared<UpdateCardLook> (Theme{}));
        notice.openPanel();
        if (putOff)
            notice.putOff();

        // Something of an editor face behind the scrim.
        const juce::Rectangle<int> face (x, 0, width, 680);
        g.setGradientFill ({juce::Colour (0xff2a313a), face.getTopLeft().toFloat(), juce::Colour (0xff14181d),
                            face.getBottomRight().toFloat(), false});
        g.fillRect (face);
        g.setColour (Theme{}.accentColour);
        // Each ring reaches 53 from its centre, a radius of 50 plus half the stroke of 6, so
        // stopping 60 short of the right edge keeps it inside its face.
        for (int cx = x + 90; cx < face.getRight() - 60; cx += 220)
            g.drawEllipse (juce::Rectangle<float> ((float)cx - 50.0f, 420.0f, 100.0f, 100.0f), 6.0f);

        g.drawImageAt (notice.createComponentSnapshot (notice.getLocalBounds()), x, 0);
        x += width + 20;
    }
    // Only the writing of the file is checked; the picture is there to be looked at.
    EXPECT_TRUE (testing_support::savePng (image, "update-panel-family.png").existsAsFile());
}
