#include "toolkit/PixelAlignedImage.h"

#include "toolkit/ApproximatelyEqual.h"

#include <cmath>
#include <optional>

namespace brenn5::ui
{
namespace
{
    // The software renderer places edges on a 1/256 pixel grid: origins closer than that render alike.
    constexpr float sameOrigin = 1.0f / 256.0f;

    // JUCE's software renderer keeps its transform in its state stack, which only a class derived
    // from it may name; the pointer to that member is formed here and applied to the renderer.
    struct SoftwareRendererTransform : juce::LowLevelGraphicsSoftwareRenderer
    {
        static std::optional<juce::AffineTransform> of (juce::LowLevelGraphicsContext& context)
        {
            auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
            if (renderer == nullptr)
                return std::nullopt;

            constexpr auto member = &SoftwareRendererTransform::stack;
            return (renderer->*member)->transform.getTransform();
        }
    };

    bool isScaleAndTranslation (const juce::AffineTransform& t) noexcept
    {
        return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
    }

    // How far a device coordinate lies past the even pixel at or below it.
    float pastPair (float deviceCoordinate)
    {
        return deviceCoordinate - 2.0f * std::floor (deviceCoordinate / 2.0f);
    }

    // Offsets at one place within a pixel. Which pixel of the pair does not matter here: a window's
    // repaint starts its context at the dirty area's corner, so that changes from one repaint to
    // the next, and so do the offset's last bits as that corner goes into the sums.
    bool sameOffset (float a, float b)
    {
        const auto withinA = a - std::floor (a), withinB = b - std::floor (b);
        return std::abs (withinA - withinB) <= sameOrigin;
    }
} // namespace

void PixelAlignedImage::attachTo (juce::Component& c)
{
    c.setCachedComponentImage (new PixelAlignedImage (c));
}

PixelAlignedImage::PixelAlignedImage (juce::Component& c) noexcept : owner (c) {}

PixelAlignedImage::Placement PixelAlignedImage::Placement::of (const juce::AffineTransform& device,
                                                               juce::Rectangle<int> bounds)
{
    return {device.mat00, device.mat11, pastPair (device.mat02), pastPair (device.mat12), bounds};
}

bool PixelAlignedImage::Placement::matches (const Placement& other) const noexcept
{
    return approximatelyEqual (scaleX, other.scaleX) && approximatelyEqual (scaleY, other.scaleY) &&
           sameOffset (offsetX, other.offsetX) && sameOffset (offsetY, other.offsetY) && bounds == other.bounds;
}

juce::AffineTransform PixelAlignedImage::Placement::toImage() const noexcept
{
    return juce::AffineTransform::scale (scaleX, scaleY).translated (offsetX, offsetY);
}

juce::AffineTransform PixelAlignedImage::Placement::fromImage() const noexcept
{
    return toImage().inverted();
}

juce::Rectangle<int> PixelAlignedImage::Placement::imageBounds() const noexcept
{
    // From the image's corner: the component's origin lies up to two pixels into it.
    const auto covered = bounds.toFloat().transformedBy (toImage());
    return {(int)std::ceil (covered.getRight()), (int)std::ceil (covered.getBottom())};
}

void PixelAlignedImage::paint (juce::Graphics& g)
{
    const auto bounds = owner.getLocalBounds();
    if (bounds.isEmpty())
        return;

    const auto device = SoftwareRendererTransform::of (g.getInternalContext());
    if (!device.has_value() || !isScaleAndTranslation (*device))
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    const auto wanted = Placement::of (*device, bounds);
    if (image.isNull() || !wanted.matches (placement))
    {
        placement = wanted;
        const auto size = placement.imageBounds();
        // Rendered by the same renderer as the direct paint would be, whatever the platform's image type.
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, size.getWidth()),
                             juce::jmax (1, size.getHeight()), true, juce::SoftwareImageType());
        validArea.clear();
    }

    if (!validArea.containsRectangle (bounds))
        render();

    // The image's origin is a whole number of pixels from the device's: a copy, not a resampling.
    juce::Graphics::ScopedSaveState state (g);
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, placement.fromImage());
}

void PixelAlignedImage::render()
{
    const auto bounds = placement.bounds;
    juce::RectangleList<int> stale (bounds);
    stale.subtract (validArea);
    // Marked valid before drawing, so that a part that repaints while drawn is drawn again next time.
    validArea = bounds;

    // Clipped to the stale areas rather than clear of the valid ones: a clip takes in every pixel
    // a rectangle touches, so a pixel across a stale area's edge is drawn again whole.
    juce::Graphics ig (image);
    ig.addTransform (placement.toImage());
    ig.reduceClipRegion (stale);

    if (!owner.isOpaque())
    {
        juce::Graphics::ScopedSaveState state (ig);
        auto& context = ig.getInternalContext();
        context.setFill (juce::Colours::transparentBlack);
        context.fillRect (bounds, true);
    }

    owner.paintEntireComponent (ig, true);
}

bool PixelAlignedImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool PixelAlignedImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void PixelAlignedImage::releaseResources()
{
    image = {};
}
} // namespace brenn5::ui
