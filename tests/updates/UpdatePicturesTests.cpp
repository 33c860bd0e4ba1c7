#include "tests/support/MouseEvents.h"
#include "tests/support/SavePng.h"
#include "tests/updates/NoticeTestSupport.h"
#include "toolkit/glass/GlassPalette.h"

using tamsic::updates::UpdateChip;
using tamsic::updates::UpdateNotice;
using namespace testing_support;

namespace
{
// Something of an editor face behind the overlay, so that the scrim shows.
void paintFace (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (brenn5::glass::bar);
    g.fillRect (area);
    g.setColour (brenn5::glass::chipHi);
    for (int x = area.getX() + 40; x < area.getRight() - 120; x += 160)
        g.fillRoundedRectangle (juce::Rectangle<int> (x, area.getY() + 120, 120, 420).toFloat(), 10.0f);
    g.setColour (brenn5::glass::textMid);
    g.setFont (18.0f);
    g.drawText ("EDITOR", area.withHeight (60).reduced (24, 0), juce::Justification::centredLeft);
}

void paintNotice (juce::Graphics& g, UpdateNotice& notice, juce::Point<int> at)
{
    paintFace (g, notice.getBounds() + at);
    g.drawImageAt (notice.createComponentSnapshot (notice.getLocalBounds()), at.x, at.y);
}
} // namespace

TEST_F (CheckerFixture, PictureOfTheOpenUpdatePanel)
{
    cacheAnswer ("1.1", "https://tamsic.audio/wispel/1.1");
    juce::Image image (juce::Image::ARGB, 1640, 780, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);

    // An offer in an editor of design size, with the chip where it sits by default.
    UpdateNotice offered ("Wspl", testAccent, server.address());
    offered.setBounds (0, 0, 1100, 680);
    offered.openPanel();
    paintNotice (g, offered, {0, 0});

    // A narrow editor after Later: the panel stays open without the offer.
    UpdateNotice putOff ("Wspl", testAccent, server.address());
    putOff.setBounds (0, 0, 520, 680);
    putOff.openPanel();
    putOff.putOff();
    paintNotice (g, putOff, {1120, 0});

    // The chip at rest, hovered, pressed, and at rest with a version too long for it.
    struct ChipPose
    {
        const char* text;
        bool hover, press;
    };
    const ChipPose poses[] = {
        {"UPDATE 1.1", false, false},
        {"UPDATE 1.1", true, false},
        {"UPDATE 1.1", true, true},
        {"UPDATE 1.0.5-beta.20240612", false, false},
    };
    int x = 24;
    for (const auto& pose : poses)
    {
        UpdateChip chip;
        chip.setBounds (0, 0, 118, 24);
        chip.setText (pose.text);
        chip.setColour (testAccent);
        MouseEvents mouse (chip);
        if (pose.hover)
            chip.mouseEnter (mouse.press ({5.0f, 5.0f}));
        if (pose.press)
            chip.mouseDown (mouse.press ({5.0f, 5.0f}));
        g.drawImageAt (chip.createComponentSnapshot (chip.getLocalBounds(), true, 2.0f), x, 710);
        x += 260;
    }

    const auto file = savePng (image, "update-panel.png");
    EXPECT_TRUE (file.existsAsFile());
}
