/*
 * Paints a knob into a clear image and measures what was drawn, by the light and opacity of an
 * area or by single pixels. Hover, drag and focus are forced through properties of the slider, so
 * no mouse or window is needed. The fixture ties a knob of size 60 to a real processor parameter
 * and centres its picture at (150, 150).
 */
#include "family/Knob.h"
#include "tests/family/FamilyProcessor.h"

#include <gtest/gtest.h>

using tamsic::family::Knob;
using tamsic::family::KnobSpec;
using tamsic::family::Theme;

namespace
{
// The ground is transparent, so the alpha read back is the opacity of the drawing itself.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

struct Ink
{
    double light = 0.0;
    int strongestAlpha = 0;
};

// The sum of the blue channel (the accent glow is cyan) and the most opaque pixel of an area.
Ink inkOf (const juce::Image& image, juce::Rectangle<int> area)
{
    Ink ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            ink.light += p.getBlue();
            ink.strongestAlpha = juce::jmax (ink.strongestAlpha, (int)p.getAlpha());
        }
    return ink;
}

struct PaintFixture : ::testing::Test
{
    // Declared before the knob and so destroyed after it, as the knob is attached to this
    // processor's state.
    testing_support::FamilyProcessor processor;
    juce::Component parent;
    std::unique_ptr<Knob> knob;

    PaintFixture()
    {
        parent.setBounds (0, 0, 300, 300);
        KnobSpec spec;
        spec.px = 60;
        knob = std::make_unique<Knob> (processor.state, "depth", Theme(), spec);
        parent.addAndMakeVisible (*knob);
        knob->setBounds (Knob::boundsFor (spec, knob->theme, {150.0f, 150.0f}, 1.0f));
    }

    // Only the sprite's area is measured, which keeps the caption and the value out of the sums.
    Ink pictureInk() { return inkOf (paintOf (*knob), knob->spriteArea); }
};
} // namespace

TEST_F (PaintFixture, TheGlowGrowsFromRestToHoverToDrag)
{
    const auto inkAt = [this] (int state)
    {
        knob->slider.getProperties().set ("b5ForceState", state);
        return pictureInk();
    };
    const auto rest = inkAt (0), hovered = inkAt (1), dragged = inkAt (2);
    EXPECT_EQ (rest.strongestAlpha, 255) << "the frame is drawn";
    EXPECT_LT (rest.light, hovered.light);
    EXPECT_LT (hovered.light, dragged.light);

    knob->slider.getProperties().set ("b5ForceState", -1);
    EXPECT_EQ (pictureInk().light, rest.light) << "a negative forced state is no forced state";
}

TEST_F (PaintFixture, ADisabledKnobDrawsAtFortyFivePercent)
{
    parent.setEnabled (false);
    // The full 255 of an enabled knob falls to about 114.75; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR (pictureInk().strongestAlpha, 0.45 * 255, 2);
}

TEST_F (PaintFixture, TheValueMovesThePicture)
{
    const auto before = paintOf (*knob);
    // The value is normalised, so 1 is the top of the parameter's range.
    processor.parameter ("depth").setValueNotifyingHost (1.0f);
    const auto after = paintOf (*knob);
    EXPECT_NE (inkOf (before, knob->spriteArea).light, inkOf (after, knob->spriteArea).light);
}

TEST_F (PaintFixture, TheFocusRingIsDrawnForAForcedFocus)
{
    const auto plain = paintOf (*knob);
    knob->slider.getProperties().set ("b5ForceFocus", true);
    const auto ringed = paintOf (*knob);
    // The ring's rightmost point: 33 design pixels right of the centre for a 60 knob.
    const auto c = knob->pictureCentre().toInt();
    // The ring must change this pixel, 3 beyond the picture's half size of 30, while the centre
    // stays as it was.
    EXPECT_NE (plain.getPixelAt (c.x + 33, c.y), ringed.getPixelAt (c.x + 33, c.y));
    EXPECT_EQ (plain.getPixelAt (c.x, c.y), ringed.getPixelAt (c.x, c.y));
}

TEST_F (PaintFixture, WithoutKnobArtOnlyCaptionAndValueAreDrawn)
{
    KnobSpec spec;
    spec.px = 50;
    // The new knob replaces the fixture's, which leaves the parent as it is destroyed.
    knob = std::make_unique<Knob> (processor.state, "depth", Theme(), spec);
    parent.addAndMakeVisible (*knob);
    knob->setBounds (Knob::boundsFor (spec, knob->theme, {150.0f, 150.0f}, 1.0f));
    const auto image = paintOf (*knob);
    const auto c = knob->pictureCentre().toInt();
    EXPECT_EQ (inkOf (image, {c.x - 20, c.y - 20, 40, 40}).strongestAlpha, 0) << "no picture, no stand-in";
    // The strip ends 30 pixels above the centre, clear of a picture with a half size of 25, so any
    // ink in it comes from the caption.
    EXPECT_GT (inkOf (image, {0, 0, image.getWidth(), c.y - 30}).strongestAlpha, 0) << "the caption";
}
