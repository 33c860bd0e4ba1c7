#include "toolkit/TooltipCardWindow.h"

#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

using brenn5::ui::TooltipCardWindow;

namespace
{
struct Face : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslateblue); }
};
} // namespace

TEST (TooltipCardOnScreen, ACardShowsBesideItsControlPaintedAndTintedToTheFace)
{
    wispel::test::ignoreXErrors();

    Face face;
    face.setBounds (40, 40, 800, 500);
    juce::TextButton key ("Bypass");
    key.setTooltip (
        juce::String (juce::CharPointer_UTF8 ("Bypass \xe2\x80\x94 hear the dry signal. Click again to return.")));
    key.setBounds (360, 240, 80, 30);
    face.addAndMakeVisible (key);
    face.addToDesktop (0);
    face.setVisible (true);
    ASSERT_NE (face.getPeer(), nullptr);

    TooltipCardWindow window (&face, 850);
    juce::String tip;

    for (juce::uint32 t = 1000; t < 3000 && tip.isEmpty(); t += 10)
        tip = window.decideTip (key, true, t, key.getScreenBounds().getCentre().toFloat(), false);

    ASSERT_TRUE (tip.isNotEmpty());
    window.displayTip (key.getScreenBounds().getCentre(), tip);
    ASSERT_TRUE (window.isVisible());
    EXPECT_TRUE (face.getLocalBounds().contains (window.getBounds()));
    EXPECT_FALSE (window.getBounds().intersects (key.getBounds()));

    const auto card = window.createComponentSnapshot (window.getLocalBounds());
    const auto fill = card.getPixelAt (3, card.getHeight() / 2);
    const auto faceHue = juce::Colours::darkslateblue.getHue();
    EXPECT_EQ (fill.getAlpha(), 255);
    EXPECT_NEAR (fill.getHue(), faceHue, 0.03f);
    EXPECT_LT (fill.getBrightness(), 0.1f);

    // JUCE hiding a card it was seen showing counts as a hide.
    const auto mouse = key.getScreenBounds().getCentre().toFloat();
    EXPECT_EQ (window.decideTip (key, true, 2990, mouse, false), tip);
    window.hideTip();
    EXPECT_TRUE (window.decideTip (key, true, 3000, mouse, false).isEmpty());
    EXPECT_FALSE (window.getPolicy().isShowing());
}
