#pragma once

#include "family/Theme.h"
#include "toolkit/glass/GlassLookAndFeel.h"
#include "updates/UpdatePanelLook.h"

namespace tamsic::family
{
// The family look of the update panel: a slab card centred over a black scrim, in the family
// typeface, whose height follows the offer; Download is the lit key while an offer stands. The
// editor makes one and installs it on its update notice. Message thread.
class UpdateCardLook : public updates::UpdatePanelLook
{
public:
    // Measures of the card, in pixels.
    struct Grid
    {
        int padX = 26;
        int padY = 18;
        int titleHeight = 26;
        int lineHeight = 20;
        int sectionGap = 12;
        int buttonsGap = 14;
        int buttonHeight = 30;
        int buttonGap = 10;
        int downloadWidth = 180;
        int laterWidth = 110;
        int closeWidth = 72;
        int closeHeight = 24;
        int sideRoom = 60;
        int minWidth = 280;
        int maxWidth = 440;
        float scrimAlpha = 0.55f;
    };

    // Where the card puts its texts and parts, in card pixels.
    struct Layout
    {
        juce::Rectangle<int> title, subtitle, sectionTitle, sentence, download, later, close;
    };

    explicit UpdateCardLook (const Theme& theme);

    juce::LookAndFeel& lookAndFeel() override { return keys; }
    void dressParts (updates::UpdatePanelParts& parts) override;
    int cardHeight (const updates::UpdateFacts& facts) const override;
    juce::Rectangle<int> cardBounds (juce::Rectangle<int> area, const updates::UpdateFacts& facts) const override;
    juce::Rectangle<int> refitCard (juce::Rectangle<int> parentArea, juce::Rectangle<int> current,
                                    const updates::UpdateFacts& facts) const override;
    void layoutCard (juce::Rectangle<int> area, updates::UpdatePanelParts& parts,
                     const updates::UpdateFacts& facts) override;
    void paintCard (juce::Graphics& g, juce::Rectangle<int> area, const updates::UpdateFacts& facts) override;
    void paintScrim (juce::Graphics& g, juce::Rectangle<int> area) override;

    Layout layout (juce::Rectangle<int> area, bool offered) const;

    const Grid grid{};
    const Theme theme;

private:
    // The glass keys, with their words in the family typeface.
    struct Keys : brenn5::glass::GlassLookAndFeel
    {
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    };

    Keys keys;
};
} // namespace tamsic::family
