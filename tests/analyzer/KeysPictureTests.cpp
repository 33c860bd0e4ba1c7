/*
 * Paints the style switch, its glyphs and two key bays over the deck picture in four stacked
 * strips, saves the result and checks one lit pixel. For each strip the lambda sets the values,
 * syncs the keys, applies that strip's button states and paints the bottom of the deck into its
 * row. The controls and parameters are shared by the strips, so a state set for one stays for the
 * next until it is undone, and the order of the calls matters.
 */
#include "analyzer/StyleGlyphs.h"
#include "family/KeyBay.h"
#include "family/SlideKey.h"
#include "tests/family/DeckFixture.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/SavePng.h"

#include <gtest/gtest.h>

using tamsic::family::KeyBay;
using tamsic::family::SlideKey;
using tamsic::family::Theme;

namespace
{
// A component paints from its own top left corner, so the origin is moved to its place in the
// parent first. The saved state puts the origin back for the next component.
void paintAt (juce::Graphics& g, juce::Component& c)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (c.getPosition());
    c.paintEntireComponent (g, true);
}

// The host-facing setter takes 0 to 1, so the index goes through the parameter's range; index 1 of
// three choices becomes 0.5.
void setChoice (juce::RangedAudioParameter& p, int index)
{
    p.setValueNotifyingHost (p.convertTo0to1 (float (index)));
}
} // namespace

// The style switch with its glyphs, the listen bay and the utility bay over the product's deck, in
// four strips: at rest; hovered; pressed (with Live latency); disabled.
TEST (KeysPicture, ThePartsOfTheDeckInEachState)
{
    testing_support::LayoutProcessor processor;
    testing_support::DeckParent deck;
    SlideKey slide (Theme(), "wispel", "style", {"Smooth", "Split", "Surgical"});
    KeyBay listen (Theme(), "wispel", "listen", {"Band", "Voice", "Removed"}, KeyBay::atMostOneLit);
    KeyBay util (Theme(), "wispel", "util", {"Learn", "Drawer", "Bypass"}, KeyBay::independent);
    wispel::ui::StyleGlyphs glyphs (processor.parameter ("style"), processor.parameter ("latencyMode"), nullptr);
    deck.place (slide);
    deck.place (listen);
    deck.place (util);
    deck.editor.addAndMakeVisible (glyphs);
    glyphs.place (1.0f);

    const auto backdrop = tamsic::family::art::Store::get().deck ("wispel", 1100, 680);
    ASSERT_TRUE (backdrop.isValid());

    constexpr int top = 530, stripHeight = 150;
    juce::Image picture (juce::Image::RGB, 1100, 4 * stripHeight, true, juce::SoftwareImageType());
    juce::Graphics g (picture);

    const auto strip = [&] (int row, int style, juce::uint32 listenLit, juce::uint32 utilLit, auto dress)
    {
        // The switch and the parameter are set separately: the glyphs are built on the parameter,
        // not on the switch.
        slide.select (style);
        setChoice (processor.parameter ("style"), style);
        // Each bit stands for one key, so 1, 2 and 4 light the first, second and third.
        listen.litMask = listenLit;
        util.litMask = utilLit;
        listen.syncKeys();
        util.syncKeys();
        // Runs after the sync, so the hover and pressed states are the last thing set before
        // painting.
        dress();

        juce::Graphics::ScopedSaveState saved (g);
        // Deck row 530 lands at the top of the strip: for row 2 the offset is 300 - 530 = -230.
        // The clip below keeps the full-height backdrop out of the neighbouring strips.
        g.setOrigin (0, row * stripHeight - top);
        g.reduceClipRegion (0, top, 1100, stripHeight);
        g.drawImageAt (backdrop, 0, 0);
        // The glyphs come last because they lie on top of the switch.
        for (juce::Component* c : std::initializer_list<juce::Component*>{&slide, &listen, &util, &glyphs})
            paintAt (g, *c);
    };
    const auto state = [] (juce::Button* b, juce::Button::ButtonState s) { b->setState (s); };

    strip (0, 0, 0, 0, [] {});
    strip (1, 1, 1, 2,
           [&]
           {
               state (slide.caps[1], juce::Button::buttonOver);
               state (listen.caps[1], juce::Button::buttonOver);
               state (util.caps[0], juce::Button::buttonOver);
               state (glyphs.glyphs[0], juce::Button::buttonOver);
           });
    strip (2, 2, 2, 4,
           [&]
           {
               // Clears the hover states left from the strip before.
               for (auto* b :
                    std::initializer_list<juce::Button*>{slide.caps[1], listen.caps[1], util.caps[0], glyphs.glyphs[0]})
                   state (b, juce::Button::buttonNormal);
               setChoice (processor.parameter ("latencyMode"), 1);
               state (slide.caps[2], juce::Button::buttonDown);
               state (listen.caps[1], juce::Button::buttonDown);
               state (util.caps[0], juce::Button::buttonDown);
           });
    strip (3, 1, 4, 2,
           [&]
           {
               for (auto* b : std::initializer_list<juce::Button*>{slide.caps[2], listen.caps[1], util.caps[0]})
                   state (b, juce::Button::buttonNormal);
               setChoice (processor.parameter ("latencyMode"), 0);
               // Disabling the parent disables the controls inside it, so none needs its own call.
               deck.editor.setEnabled (false);
           });

    EXPECT_TRUE (testing_support::savePng (picture, "keys.png").existsAsFile());

    // Lit keys differ from the plain deck under them: Band's light in strip 1.
    const juce::Point<int> bandLight (666, 600);
    // The deck point at y = 600 appears in strip 1 at 600 - 530 + 150 = 220.
    EXPECT_NE (picture.getPixelAt (bandLight.x, bandLight.y - top + stripHeight),
               backdrop.getPixelAt (bandLight.x, bandLight.y));
}
