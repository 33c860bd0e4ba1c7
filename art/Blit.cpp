#include "art/Blit.h"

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
        if (!context.isVectorDevice())
            return std::make_unique<juce::NativeImageType>();
#endif
        return {};
    }

    bool isSoftware (juce::LowLevelGraphicsContext& context)
    {
        return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) != nullptr;
    }
} // namespace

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
    const auto found =
        std::find_if (nativeCache.begin(), nativeCache.end(),
                      [&] (const Native& n) { return n.source.get() == image.getPixelData() && n.typeId == typeId; });
    if (found != nativeCache.end())
    {
        nativeCache.splice (nativeCache.begin(), nativeCache, found);
        return found->converted;
    }

    const auto cost = juce::int64 (image.getWidth()) * image.getHeight() * 4;
    nativeCache.push_front ({image.getPixelData(), type.convert (image), typeId, cost});
    nativeBytes += cost;
    while (nativeBytes > nativeBudget && nativeCache.size() > 1)
    {
        nativeBytes -= nativeCache.back().cost;
        nativeCache.pop_back();
    }
    return nativeCache.front().converted;
}
} // namespace tamsic::family::art
