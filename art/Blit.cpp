/*
 * Puts rendered art on screen at device resolution, and defines the two Store methods that match
 * an image to the context it is drawn in. blit first passes its image through forContext, then
 * draws it unfiltered when a software context has the same scale, or through a scaling transform
 * otherwise. drawStretched goes round the Graphics calls: it reads the software renderer's clip
 * and transform and writes into its target, or returns false so that the caller can draw another
 * way.
 */
#include "art/Blit.h"

#include "art/PixelOps.h"
#include "art/Store.h"

namespace tamsic::family::art
{
namespace
{
    // JUCE 7 cannot ask a context which image type it draws fastest. Only macOS has a native type that
    // differs from the software one; elsewhere every image is drawn as it is.
    std::unique_ptr<juce::ImageType> preferredTypeFor ([[maybe_unused]] juce::LowLevelGraphicsContext& context)
    {
#if JUCE_MAC
        // A vector device keeps the image as it is; a null type means no conversion.
        if (!context.isVectorDevice())
            return std::make_unique<juce::NativeImageType>();
#endif
        return {};
    }

    bool isSoftware (juce::LowLevelGraphicsContext& context)
    {
        return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) != nullptr;
    }

    using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;

    // The software renderer keeps its target, clip and transform in a protected state stack; a
    // pointer to that member, formed through a derived class, reads it.
    struct SoftwareStack : juce::LowLevelGraphicsSoftwareRenderer
    {
        static SoftwareState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            return *(renderer.*&SoftwareStack::stack);
        }
    };

    bool onWholePixel (float v) noexcept
    {
        return std::abs (v - std::round (v)) < 0.001f;
    }
} // namespace

bool drawStretched (juce::Graphics& g, const juce::Image& img, juce::Rectangle<int> area)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || !img.isValid() || img.getFormat() != juce::Image::RGB || area.isEmpty())
        return false;

    auto& state = SoftwareStack::of (*renderer);
    // True here tells the caller that the area is done, so it draws no fallback.
    if (state.clip == nullptr) // nothing left to draw into
        return true;

    using Rectangles = juce::RenderingHelpers::ClipRegions<SoftwareState>::RectangleListRegion;
    const auto* rectangles = dynamic_cast<const Rectangles*> (state.clip.get());
    const auto t = state.transform.getTransformWith ({});
    const auto device = area.toFloat().transformedBy (t);
    // Only an opaque, unrotated, unflipped draw can be done by copying pixels. At a scale of 1.5
    // an area 100 wide maps to 150 pixels and passes, while 101 maps to 151.5 and is refused.
    if (rectangles == nullptr || state.fillType.colour.getAlpha() != 255 || t.mat01 != 0.0f || t.mat10 != 0.0f ||
        t.mat00 <= 0.0f || t.mat11 <= 0.0f || !onWholePixel (device.getX()) || !onWholePixel (device.getY()) ||
        !onWholePixel (device.getRight()) || !onWholePixel (device.getBottom()))
        return false;

    const juce::Image::BitmapData in (img, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (state.image, juce::Image::BitmapData::readWrite);
    if (out.pixelFormat != juce::Image::RGB && out.pixelFormat != juce::Image::ARGB)
        return false;

    const auto pixels = device.toNearestInt();
    // Each clip rectangle samples from its place in the whole area, so neighbouring pieces join
    // without a seam.
    for (const auto& r : rectangles->clip)
        stretchNearest (in, out, pixels, r);
    return true;
}

void blit (juce::Graphics& g, const juce::Image& img, float scale, float x, float y)
{
    if (!img.isValid() || scale <= 0.0f || g.getInternalContext().isClipEmpty())
        return;

    auto& context = g.getInternalContext();
    const auto image = Store::get().forContext (g, img);
    const auto longest = float (std::max (img.getWidth(), img.getHeight()));

    // Pixel-exact only while the scale mismatch moves no pixel by a hundredth of a device pixel.
    if (isSoftware (context) && std::abs (context.getPhysicalPixelScaleFactor() - scale) * longest < 0.01f * scale)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // This cancels the context's scale, so that x and y below count device pixels.
        g.addTransform (juce::AffineTransform::scale (1.0f / scale));
        g.drawImageTransformed (image, juce::AffineTransform::translation (x, y));
        return;
    }

    g.drawImageTransformed (image, juce::AffineTransform::translation (x, y).scaled (1.0f / scale));
}

juce::Image Store::forContext (juce::Graphics& g, const juce::Image& image)
{
    if (!image.isValid())
        return {};

    auto& context = g.getInternalContext();
    if (isSoftware (context))
        return image;

    const auto type = preferredTypeFor (context);
    if (type == nullptr || dynamic_cast<const juce::SoftwareImageType*> (type.get()) != nullptr)
        return image;

    return nativeFor (image, *type);
}

juce::Image Store::nativeFor (const juce::Image& image, const juce::ImageType& type)
{
    const juce::ScopedLock sl (lock);
    const auto typeId = type.getTypeID();
    // Matched by the identity of the pixel data and not by content, so an image must not be
    // altered once it has been converted.
    const auto found =
        std::find_if (nativeCache.begin(), nativeCache.end(),
                      [&] (const Native& n) { return n.source.get() == image.getPixelData() && n.typeId == typeId; });
    if (found != nativeCache.end())
    {
        // Splicing keeps the iterator valid, so found can still be read below.
        nativeCache.splice (nativeCache.begin(), nativeCache, found);
        return found->converted;
    }

    const auto cost = juce::int64 (image.getWidth()) * image.getHeight() * 4;
    nativeCache.push_front ({image.getPixelData(), type.convert (image), typeId, cost});
    nativeBytes += cost;
    // The entry just added stays even when it alone exceeds the budget.
    while (nativeBytes > nativeBudget && nativeCache.size() > 1)
    {
        nativeBytes -= nativeCache.back().cost;
        nativeCache.pop_back();
    }
    return nativeCache.front().converted;
}
} // namespace tamsic::family::art
