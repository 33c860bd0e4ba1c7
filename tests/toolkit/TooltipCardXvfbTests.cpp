#include "toolkit/TooltipCardWindow.h"

#include "tests/support/PumpUntil.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

using brenn5::ui::TooltipCardWindow;
using testing_support::pumpUntil;

namespace
{
struct Face : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslateblue);
        painted = true;
    }
    bool painted = false;
};

// A face window on the display with one key that has a tip.
struct TooltipCardOnScreen : ::testing::Test
{
    TooltipCardOnScreen()
    {
        wispel::test::ignoreXErrors();
        face.setBounds (40, 40, 800, 500);
        key.setTooltip (
            juce::String (juce::CharPointer_UTF8 ("Bypass \xe2\x80\x94 hear the dry signal. Click again to return.")));
        key.setBounds (360, 240, 80, 30);
        face.addAndMakeVisible (key);
        face.addToDesktop (0);
        face.setVisible (true);
    }

    Face face;
    juce::TextButton key{"Bypass"};
};

// Records what each of JUCE's polls saw and answered.
struct PolledCardWindow : TooltipCardWindow
{
    using TooltipCardWindow::TooltipCardWindow;

    struct Poll
    {
        juce::Component* component;
        juce::uint32 at;
        bool visibleBefore, delivered;
    };

    juce::String getTipFor (juce::Component& c) override
    {
        const auto visibleBefore = isVisible();
        const auto tip = TooltipCardWindow::getTipFor (c);
        polls.push_back ({&c, juce::Time::getMillisecondCounter(), visibleBefore, tip.isNotEmpty()});
        return tip;
    }

    std::vector<Poll> polls;
};
} // namespace

TEST_F (TooltipCardOnScreen, ACardShowsBesideItsControlPaintedAndTintedToTheFace)
{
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

TEST_F (TooltipCardOnScreen, JucesPollShowsTheCardWhenThePolicySaysAndAPressThroughTheWatchHidesIt)
{
    ASSERT_NE (face.getPeer(), nullptr);

    constexpr int delayMs = 300;
    PolledCardWindow window (&face, delayMs);
    const auto centre = key.getScreenBounds().getCentre();
    // The window is mapped once it has been painted; JUCE offers tips only while the process is in
    // front, which its window's focus tells.
    ASSERT_TRUE (pumpUntil ([&] { return face.painted; }, 2000));
    face.getPeer()->grabFocus();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto moveTo = [&] (juce::Point<int> p, juce::Component& target)
    {
        return wispel::test::movePointerTo (p.x, p.y) &&
               pumpUntil ([&] { return mouse.getComponentUnderMouse() == &target; }, 1000);
    };
    // Onto the face beside the key, then onto the key, as a hand would bring it.
    ASSERT_TRUE (moveTo (face.getScreenBounds().getTopLeft() + juce::Point<int> (20, 20), face));
    ASSERT_TRUE (moveTo (centre, key));
    ASSERT_TRUE (pumpUntil ([&] { return window.isVisible(); }, 3000)) << "no card after the mouse rested";

    const auto& polls = window.polls;
    const auto indexOf = [&polls] (auto condition)
    { return (size_t)(std::find_if (polls.begin(), polls.end(), condition) - polls.begin()); };
    const auto firstSeen = indexOf ([&] (const auto& p) { return p.component == &key; });
    const auto firstDelivered = indexOf ([] (const auto& p) { return p.delivered; });
    ASSERT_LT (firstDelivered, polls.size());
    EXPECT_GE (polls[firstDelivered].at - polls[firstSeen].at, (juce::uint32)delayMs - 5)
        << "not before the policy's delay";

    // The card went up on the poll that first delivered it, not one poll later.
    ASSERT_TRUE (pumpUntil ([&] { return polls.size() > firstDelivered + 1; }, 1000));
    EXPECT_TRUE (polls[firstDelivered + 1].visibleBefore);

    // A press on the key reaches the window through the desktop's mouse listeners and hides the
    // card; it stays away while the mouse rests there.
    auto* peer = face.getPeer();
    const auto local = peer->globalToLocal (centre.toFloat());
    const auto mouseWith = [&] (juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    mouseWith (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (window.isVisible());
    mouseWith ({});
    EXPECT_FALSE (pumpUntil ([&] { return window.isVisible(); }, 800));
}
