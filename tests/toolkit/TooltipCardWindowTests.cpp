/*
 * Checks when a tooltip card appears, what it says and what it keeps clear of. The tests feed
 * decideTip a component, a time in milliseconds and a mouse position, so the delays run on
 * invented time and no real mouse or timer is needed. The window remembers which tips were seen,
 * how many hints remain and whether a card is showing, so the order of calls and their times
 * matter in nearly every test. The returned string is taken apart with partsOf to look at title,
 * lead, more and footer.
 */
#include "toolkit/TooltipCardWindow.h"

#include "toolkit/TipText.h"

#include <gtest/gtest.h>

using brenn5::ui::TooltipCardWindow;
using brenn5::ui::detail::partsOf;
using Variant = TooltipCardWindow::Variant;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// The footer expected when no visible switch can be named; the escaped bytes are three bullets.
const auto menuHint = utf8 ("Turn tooltips off in the options menu (\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2).");

struct Face : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};

struct CardFixture : ::testing::Test
{
    CardFixture()
    {
        face.setSize (1100, 680);

        for (int i = 0; i < 4; ++i)
        {
            auto& b = *buttons.add (std::make_unique<juce::TextButton> ("Key " + juce::String (i)));
            // Splits into the title "Key 0", the lead "Does thing 0." and the second paragraph
            // "More about it."
            b.setTooltip ("Key " + juce::String (i) + utf8 (" \xe2\x80\x94 does thing ") + juce::String (i) +
                          ". More about it.");
            b.setBounds (100 + 200 * i, 300, 80, 30);
            face.addAndMakeVisible (b);
        }

        window.setHintsRemaining (3);
        // Counts how often the window reports a hint as used, for comparison with the hints
        // remaining.
        window.onHint = [this] { ++hints; };
    }

    // Rests the mouse on `c` from `from` on and returns the first card and when it showed.
    std::pair<juce::String, juce::uint32> rest (juce::Component& c, juce::uint32 from, juce::uint32 upTo = 3000)
    {
        // Steps of 1 ms make the returned delay exact. The default limit of 3000 ms lies above the
        // longest delay tested, 1800, so an empty result means that no card was going to come.
        for (auto t = from; t <= from + upTo; t += 1)
        {
            const auto tip = window.decideTip (c, true, t, mouse, false);

            if (tip.isNotEmpty())
                return {tip, t - from};
        }

        return {{}, 0};
    }

    Face face;
    // Declared after the face it points to, so it is destroyed first.
    TooltipCardWindow window{&face, 850};
    juce::OwnedArray<juce::TextButton> buttons;
    // The centre of the first button. The component under the mouse is passed separately, so the
    // tests can use this position for other buttons too.
    juce::Point<float> mouse{140.0f, 315.0f};
    int hints = 0;
};
} // namespace

TEST_F (CardFixture, TheFirstThreeFirstSightsCarryTheHint)
{
    juce::uint32 t = 10000;

    for (int i = 0; i < 4; ++i, t += 5000)
    {
        // Two seconds over the bare face, which has no tip, end the previous card. Each button
        // then starts a fresh rest with the full 850 ms.
        window.decideTip (face, true, t - 2000, mouse, false);
        const auto [tip, after] = rest (*buttons[i], t);
        EXPECT_EQ (after, 850u) << i;

        const auto parts = partsOf (tip);
        EXPECT_EQ (parts.title, "Key " + juce::String (i));
        EXPECT_EQ (parts.more, "More about it.");
        EXPECT_EQ (parts.footer, i < 3 ? menuHint : juce::String()) << i;
    }

    EXPECT_EQ (hints, 3);
    EXPECT_EQ (window.getHintsRemaining(), 0);
}

TEST_F (CardFixture, ATipSeenBeforeWaitsLongerAndDropsItsSecondParagraph)
{
    ASSERT_EQ (rest (*buttons[0], 1000).second, 850u);
    // Leaving for the face ends the first card, so the next rest on the same button counts as a
    // second sight.
    window.decideTip (face, true, 2000, mouse, false);

    const auto [tip, after] = rest (*buttons[0], 5000);
    EXPECT_EQ (after, 1800u);
    EXPECT_TRUE (partsOf (tip).more.isEmpty());
    EXPECT_TRUE (partsOf (tip).footer.isEmpty());
    EXPECT_EQ (partsOf (tip).lead, "Does thing 0.");
}

TEST_F (CardFixture, TheHintNamesAVisibleSwitchAndOtherwiseTheOptionsMenu)
{
    juce::TextButton tips;
    face.addAndMakeVisible (tips);
    window.setSwitchComponent (&tips);

    struct Case
    {
        juce::String text;
        bool visible;
        juce::String footer;
    };

    // An empty button text falls back to "Tips", and spaces around the text are trimmed. A hidden
    // switch cannot be pointed to, so the hint names the menu.
    const Case cases[] = {
        {"", true, "The Tips key turns these off."},
        {" Hints ", true, "The Hints key turns these off."},
        {"Hints", false, menuHint},
    };

    for (const auto& c : cases)
    {
        tips.setButtonText (c.text);
        tips.setVisible (c.visible);
        // Calls the shaping directly, without delays, and so without using up a hint.
        EXPECT_EQ (partsOf (window.shapedTipFor (*buttons[0], "Lead.", Variant::hint)).footer, c.footer);
    }

    // The switch's own card never carries the hint.
    EXPECT_TRUE (partsOf (window.shapedTipFor (tips, "Lead.", Variant::hint)).footer.isEmpty());
    EXPECT_EQ (partsOf (window.shapedTipFor (*buttons[0], "Lead. More.", Variant::plain)).more, "More.");
}

TEST_F (CardFixture, WithCardsOffOnlyTheSwitchShowsItsTip)
{
    juce::TextButton tips;
    tips.setTooltip (utf8 ("Tooltips off \xe2\x80\x94 click to turn them on"));
    face.addAndMakeVisible (tips);
    window.setSwitchComponent (&tips);

    window.setTipsEnabled (false);
    EXPECT_TRUE (rest (*buttons[0], 1000).first.isEmpty());

    const auto [tip, after] = rest (tips, 5000);
    EXPECT_EQ (after, 850u);
    EXPECT_EQ (partsOf (tip).title, "Tooltips off");
    EXPECT_TRUE (partsOf (tip).footer.isEmpty());
    // The switch's card came without a footer, so none of the three hints was spent on it.
    EXPECT_EQ (hints, 0);

    // Switching cards off hides the showing card at once.
    window.setTipsEnabled (true);
    ASSERT_TRUE (rest (*buttons[0], 10000).first.isNotEmpty());
    window.setTipsEnabled (false);
    // The card came up 850 ms after 10000, so at 11000 it would still be showing; the empty answer
    // comes from switching off alone.
    EXPECT_TRUE (window.decideTip (*buttons[0], true, 11000, mouse, false).isEmpty());
}

TEST_F (CardFixture, ALiveValueIsReshapedAsTheSameCard)
{
    auto& b = *buttons[0];
    b.setTooltip (utf8 ("Gain \xe2\x80\x94 now 3 dB"));
    ASSERT_EQ (partsOf (rest (b, 1000).first).footer, menuHint);

    // Same title, so the same key: the new text appears at once, without a new delay. The footer
    // stays and the hint is counted once, or a moving value would use up the hints.
    b.setTooltip (utf8 ("Gain \xe2\x80\x94 now 4 dB"));
    const auto tip = window.decideTip (b, true, 2000, mouse, false);
    EXPECT_EQ (partsOf (tip).lead, "Now 4 dB");
    EXPECT_EQ (partsOf (tip).footer, menuHint);
    EXPECT_EQ (hints, 1);
}

TEST_F (CardFixture, APressInTheFaceHidesTheCardAndOutsideItDoesNothing)
{
    ASSERT_TRUE (rest (*buttons[0], 1000).first.isNotEmpty());

    juce::Component elsewhere;
    window.touched (elsewhere, 2000);
    EXPECT_TRUE (window.getPolicy().isShowing());

    window.touched (*buttons[1], 2000);
    EXPECT_FALSE (window.getPolicy().isShowing());
    // The press at 2000 holds the next card back until 3200, which is 1199 ms after 2001. The
    // usual 850 ms would have ended at 2851.
    EXPECT_EQ (rest (*buttons[2], 2001).second, 1199u);
}

TEST_F (CardFixture, AvoidsControlsAndTipRegionsButNotTheAnchorOrLargePanels)
{
    // The fixture's buttons are controls as well and would add their own rectangles to the result.
    for (auto* b : buttons)
        b->setVisible (false);

    juce::Slider slider;
    slider.setBounds (10, 10, 100, 40);
    juce::Label label;
    label.setBounds (10, 100, 50, 20);
    juce::TextButton anchor;
    anchor.setBounds (10, 200, 50, 20);

    // Neither a button nor a slider, so its tooltip is the reason it is avoided.
    struct Region : juce::Component, juce::SettableTooltipClient
    {
    };

    Region smallRegion, bigRegion;
    smallRegion.setTooltip ("small");
    smallRegion.setBounds (300, 10, 100, 100);
    bigRegion.setTooltip ("big");
    bigRegion.setBounds (500, 10, 400, 400);

    juce::Component panel, plain;
    panel.setBounds (0, 0, 1100, 680);
    juce::TextButton inPanel;
    inPanel.setBounds (20, 600, 30, 20);
    plain.setBounds (900, 500, 100, 100);
    juce::TextButton inPlain;
    inPlain.setBounds (5, 5, 10, 10);
    plain.addAndMakeVisible (inPlain);
    panel.addAndMakeVisible (inPanel);

    for (auto* c :
         std::initializer_list<juce::Component*>{&slider, &label, &anchor, &smallRegion, &bigRegion, &panel, &plain})
        face.addAndMakeVisible (c);

    const auto avoids = window.avoidOnFace (anchor.getBounds());

    std::vector<std::pair<juce::Rectangle<float>, float>> got;

    // Pairs compare with ==, and the vector comparison also fixes the order, which follows the
    // order of the children.
    for (const auto& a : avoids)
        got.emplace_back (a.rect, a.weight);

    // Rectangles are in face coordinates: the button at 5, 5 inside `plain` appears at 905, 505.
    // The slider is extended by 20 px above and below and may reach past the face, hence y -10.
    // The big region counts at 0.35, so a card may cover it if need be. The anchor and the two
    // plain containers are absent, but the buttons inside those containers are listed.
    const std::vector<std::pair<juce::Rectangle<float>, float>> expected{
        {{10, -10, 100, 80}, 1.0f},   {{10, 100, 50, 20}, 1.0f}, {{300, 10, 100, 100}, 1.0f},
        {{500, 10, 400, 400}, 0.35f}, {{20, 600, 30, 20}, 1.0f}, {{905, 505, 10, 10}, 1.0f},
    };
    EXPECT_EQ (got, expected);

    // Without a face nothing is avoided.
    TooltipCardWindow lonely (nullptr, 850);
    EXPECT_TRUE (lonely.avoidOnFace ({}).empty());
}
