#include "tests/support/BufferedLook.h"
#include "tests/toolkit/ImageProbe.h"
#include "toolkit/PixelAlignedImage.h"

#include <gtest/gtest.h>

using brenn5::ui::PixelAlignedImage;
using testing_support::differenceOf;
using testing_support::HostWindow;
using testing_support::Scaling;

namespace
{
constexpr int tolerance = 8;

// A probe at an odd place in a face (on a layer that can move it without touching it), painting
// through the image.
struct ImageFixture : ::testing::Test
{
    ImageFixture()
    {
        face.setSize (220, 120);
        face.addAndMakeVisible (layer);
        layer.setBounds (face.getLocalBounds());
        layer.addAndMakeVisible (probe);
        probe.setBounds (13, 9, 121, 61);
        PixelAlignedImage::attachTo (probe);
    }

    // The probe and a margin around it, painted through the image, then directly.
    std::pair<juce::Image, juce::Image> pictures (HostWindow& host, Scaling scaling)
    {
        auto buffered = host.picture (probe, scaling);
        probe.setCachedComponentImage (nullptr);
        auto direct = host.picture (probe, scaling);
        PixelAlignedImage::attachTo (probe);
        return {buffered, direct};
    }

    juce::Component face, layer;
    toolkit_test::ImageProbe probe;
};
} // namespace

TEST_F (ImageFixture, DrawsAgainOnlyTheRepaintedAreaAndItsEdgePixels)
{
    for (const auto& scaling : testing_support::scalings)
    {
        HostWindow host (face);
        probe.boxColour = juce::Colours::black;
        probe.repaint();
        host.picture (probe, scaling);
        const auto paints = probe.paints;
        host.picture (probe, scaling);
        EXPECT_EQ (probe.paints, paints) << scaling.name() << ": the face repainted, the probe did not";

        // The box's edges fall between pixels at fractional scales; those pixels hold old and new.
        probe.boxColour = juce::Colours::white;
        probe.repaint (probe.box);
        const auto buffered = host.picture (probe, scaling);
        EXPECT_EQ (probe.paints, paints + 1) << scaling.name();
        EXPECT_TRUE (probe.box.expanded (2).contains (probe.clip)) << scaling.name() << ": " << probe.clip.toString();

        probe.setCachedComponentImage (nullptr);
        const auto direct = host.picture (probe, scaling);
        PixelAlignedImage::attachTo (probe);
        const auto d = differenceOf (buffered, direct, tolerance);
        EXPECT_EQ (d.pixels, 0) << scaling.name() << ": worst " << d.worst;
    }
}

TEST_F (ImageFixture, AMoveThatKeepsTheOriginsPlaceInThePixelGridKeepsTheImage)
{
    // At 1.25 four pixels are five physical ones: the origin keeps its place within a pixel. The
    // layer moves, not the probe: a component moved while not on the screen drops its image.
    const struct
    {
        int dx, dy;
        bool drawsAgain;
    } moves[] = {{4, 0, false}, {0, 16, false}, {1, 0, true}, {0, 3, true}, {8, 12, false}, {2, 2, true}};

    constexpr float scale = 1.25f;
    const auto picture = [this] { return face.createComponentSnapshot (face.getLocalBounds(), true, scale); };
    picture();

    for (const auto& move : moves)
    {
        const auto label = juce::String (move.dx) + ", " + juce::String (move.dy);
        const auto paints = probe.paints;
        layer.setTopLeftPosition (layer.getPosition() + juce::Point<int> (move.dx, move.dy));
        const auto buffered = picture();
        EXPECT_EQ (probe.paints != paints, move.drawsAgain) << label;

        probe.setCachedComponentImage (nullptr);
        const auto d = differenceOf (buffered, picture(), tolerance);
        EXPECT_EQ (d.pixels, 0) << label << ": worst " << d.worst;
        PixelAlignedImage::attachTo (probe);
        picture();
    }
}

TEST_F (ImageFixture, WhatRepaintsWhileTheImageIsDrawnIsDrawnAgainNextTime)
{
    // As a text editor does that places its text when first painted.
    struct LaysOutWhenPainted : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (colour);
            if (colour != juce::Colours::orange)
            {
                colour = juce::Colours::orange;
                repaint();
            }
        }
        juce::Colour colour = juce::Colours::blue;
    } child;
    probe.addAndMakeVisible (child);
    child.setBounds (probe.getLocalBounds());

    HostWindow host (face);
    host.picture (probe, {1.5f, 1.0f});
    const auto picture = host.picture (probe, {1.5f, 1.0f});
    EXPECT_EQ (picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2), juce::Colours::orange);
    probe.removeChildComponent (&child);
}

TEST_F (ImageFixture, UnderARotationTheComponentPaintsDirectly)
{
    HostWindow host (face);
    probe.setTransform (juce::AffineTransform::rotation (0.3f, 60.0f, 40.0f));
    const auto [buffered, direct] = pictures (host, {1.25f, 1.0f});
    const auto d = differenceOf (buffered, direct, tolerance);
    EXPECT_EQ (d.pixels, 0) << "worst " << d.worst;

    const auto paints = probe.paints;
    host.picture (probe, {1.25f, 1.0f});
    EXPECT_EQ (probe.paints, paints + 1);
}

TEST_F (ImageFixture, DrawsWithTheComponentsAlpha)
{
    HostWindow host (face);
    probe.setAlpha (0.6f);
    const auto [buffered, direct] = pictures (host, {1.5f, 1.0f});
    const auto d = differenceOf (buffered, direct, tolerance);
    EXPECT_EQ (d.pixels, 0) << "worst " << d.worst;
}
