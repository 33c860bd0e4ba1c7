#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brenn5::ui
{
// A component's cached image laid on the physical pixels the component lands on, so that drawing
// it back is a plain copy and looks as the component painted directly does at any display or host
// scale. (JUCE's own cache starts its image at the component's origin and resamples it wherever
// that origin or the scaled size falls between pixels, which softens text at fractional scales.)
// Drawn again whole when the scale, the origin's place within the pixel grid or the size changes,
// otherwise only where the component repainted. Where the transform is more than a scale and a
// translation, or unknown (a renderer other than JUCE's software one), the component paints
// directly. Owned by its component; message thread.
class PixelAlignedImage : public juce::CachedComponentImage
{
public:
    // Gives `c` an image of this kind in place of any it had.
    static void attachTo (juce::Component& c);

    explicit PixelAlignedImage (juce::Component& owner) noexcept;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    // How the image lies in the device: the component's scale, and where its origin sits in the
    // image, within the first two pixels. Two, not one: drawn first an even number of pixels away,
    // every round-half-to-even of a device coordinate (JUCE rounds glyph baselines so) lands as it
    // does painted directly.
    struct Placement
    {
        static Placement of (const juce::AffineTransform& device, juce::Rectangle<int> bounds);
        bool matches (const Placement& other) const noexcept;

        // The image's pixels in the component's coordinates, and the way back.
        juce::AffineTransform toImage() const noexcept;
        juce::AffineTransform fromImage() const noexcept;
        juce::Rectangle<int> imageBounds() const noexcept;

        float scaleX = 0.0f, scaleY = 0.0f;
        float offsetX = 0.0f, offsetY = 0.0f;
        juce::Rectangle<int> bounds;
    };

    void render();

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    Placement placement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PixelAlignedImage)
};
} // namespace brenn5::ui
