#include "tests/support/BufferedLook.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/toolkit/ImageProbe.h"
#include "toolkit/PixelAlignedImage.h"

#include <gtest/gtest.h>

using brenn5::ui::PixelAlignedImage;
using testing_support::differenceOf;

namespace
{
constexpr int tolerance = 8;

struct Face : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff15191f)); }
};

// What the window's repaint of `area` (in physical pixels) draws: JUCE's Linux peer paints into a
// software context whose origin is the area's corner, scaled by the platform's factor.
juce::Image repaintOf (juce::ComponentPeer& peer, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    auto context =
        peer.getComponent().getLookAndFeel().createGraphicsContext (image, -area.getPosition(), area.withZeroOrigin());
    context->addTransform (juce::AffineTransform::scale ((float)peer.getPlatformScaleFactor()));
    peer.handlePaint (*context);
    return image;
}
} // namespace

// A window on a desktop scaled by 1.25 holding an editor its host scales by 1.3, as a plug-in's
// window at a fractional display scale: the probe inside looks as painted directly, and repaints
// of parts of the window, each from its own corner, draw from the image without painting it again.
TEST (PixelAlignedImageWindow, AWindowAtFractionalScalesDrawsFromTheImageAsPaintedDirectly)
{
    wispel::test::ignoreXErrors();
    auto& desktop = juce::Desktop::getInstance();
    const auto globalScale = desktop.getGlobalScaleFactor();
    desktop.setGlobalScaleFactor (1.25f);

    Face window, editor;
    toolkit_test::ImageProbe probe;
    window.setBounds (40, 30, 320, 220);
    window.addAndMakeVisible (editor);
    editor.setBounds (5, 3, 200, 140);
    editor.setTransform (juce::AffineTransform::scale (1.3f));
    editor.addAndMakeVisible (probe);
    probe.setBounds (13, 9, 121, 61);
    PixelAlignedImage::attachTo (probe);
    window.addToDesktop (0);
    window.setVisible (true);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto whole = (peer->getBounds().withZeroOrigin().toDouble() * peer->getPlatformScaleFactor()).toNearestInt();

    const auto buffered = repaintOf (*peer, whole);
    const auto paints = probe.paints;
    ASSERT_GT (paints, 0);

    const juce::Rectangle<int> parts[] = {{37, 23, 260, 170}, {101, 57, 90, 40}, {3, 5, 400, 11}, whole};
    std::vector<juce::Image> partPictures;
    for (const auto& part : parts)
        partPictures.push_back (repaintOf (*peer, part));
    EXPECT_EQ (probe.paints, paints) << "the window repainted, the probe did not";

    probe.setCachedComponentImage (nullptr);
    const auto direct = repaintOf (*peer, whole);
    const auto d = differenceOf (buffered, direct, tolerance);
    EXPECT_EQ (d.pixels, 0) << "worst " << d.worst;

    for (size_t i = 0; i < std::size (parts); ++i)
    {
        const auto part = parts[i].getIntersection (whole);
        const auto fromPart = partPictures[i].getClippedImage (part - parts[i].getPosition());
        const auto dp = differenceOf (fromPart, direct.getClippedImage (part), tolerance);
        EXPECT_EQ (dp.pixels, 0) << parts[i].toString() << ": worst " << dp.worst;
    }

    testing_support::savePng (buffered, "pixel-aligned-window.png");
    window.removeFromDesktop();
    desktop.setGlobalScaleFactor (globalScale);
}
