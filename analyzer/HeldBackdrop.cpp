/*
 * Paints a pane's backdrop and still layers, either straight into the target or through an image
 * that later paints copy. hold() swaps the painter and forgets the cache, and draw() then picks
 * the route. The cached route rebuilds the image when a key field differs, then copies it to the
 * screen. What the painter returns sets the valid and provisional flags, which steer the next
 * draw().
 */
#include "analyzer/HeldBackdrop.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    bool onWholePixel (float v) noexcept
    {
        // At scale 1.5 a pane at x = 4 lands on 6 and passes, while x = 3 lands on 4.5 and fails.
        // The tolerance absorbs float rounding in the product.
        return std::abs (v - std::round (v)) < 0.001f;
    }

    bool isSoftware (juce::Graphics& g)
    {
        return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()) != nullptr;
    }
} // namespace

void HeldBackdrop::hold (juce::Component& owner, Painter newPainter)
{
    painter = std::move (newPainter);
    image = {};
    keyBounds = {};
    keyParentSize = {};
    keyScale = 0.0f;
    keyExtras.clear();
    keySoftware = false;
    valid = false;
    provisional = false;
    // JUCE skips painting what lies behind an opaque component, so the flag must be off when no
    // painter fills the pane.
    owner.setOpaque (painter != nullptr);
}

void HeldBackdrop::draw (juce::Component& owner, juce::Graphics& g, const std::vector<float>& extras,
                         const StillLayers& stillLayers)
{
    if (!painter)
    {
        stillLayers (g);
        return;
    }

    const auto k = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto bounds = owner.getBoundsInParent();
    const auto* parent = owner.getParentComponent();
    const auto x = (float)bounds.getX(), y = (float)bounds.getY();
    const auto w = (float)bounds.getWidth(), h = (float)bounds.getHeight();

    const auto paintThrough = [&]
    {
        bool ready = false;
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (-bounds.getPosition());
            ready = painter (g);
        }
        stillLayers (g);
        return ready;
    };

    if (parent == nullptr || !onWholePixel (x * k) || !onWholePixel (y * k) || !onWholePixel ((x + w) * k) ||
        !onWholePixel ((y + h) * k))
    {
        paintThrough();
        return;
    }

    // While the backdrop is not final (the window is being resized, or its deck still renders) a
    // cache would be built anew on every paint only to be dropped: paint straight through until
    // the painter says its art is ready.
    if (!valid && provisional)
    {
        // Once the painter reports ready, the next draw builds the cache.
        provisional = !paintThrough();
        return;
    }

    const auto software = isSoftware (g);
    const juce::Point<int> parentSize (parent->getWidth(), parent->getHeight());

    if (!valid || bounds != keyBounds || parentSize != keyParentSize || k != keyScale || software != keySoftware ||
        extras != keyExtras)
    {
        // The image reaches from the parent's origin to the pane's far corner, so the painter
        // needs no shift. At k = 2 a pane at (10, 20) sized 100 x 50 needs 220 x 140 pixels.
        const auto px = juce::roundToInt (x * k), py = juce::roundToInt (y * k);
        const auto pwide = juce::roundToInt (w * k), phigh = juce::roundToInt (h * k);

        if (!image.isValid() || image.getWidth() != px + pwide || image.getHeight() != py + phigh ||
            imageSoftware != software)
        {
            image = software ? juce::Image (juce::Image::RGB, px + pwide, py + phigh, false, juce::SoftwareImageType())
                             : juce::Image (juce::Image::RGB, px + pwide, py + phigh, false, juce::NativeImageType());
            imageSoftware = software;
        }

        // The image is allocated uncleared or reused, so old pixels under the pane must go first.
        image.clear ({px, py, pwide, phigh});
        bool ready = false;
        {
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (k));
            ig.reduceClipRegion (bounds);
            {
                // The still layers start from a fresh context, as when painted through: an
                // image drawn there takes the opacity of whatever colour the painter left.
                const juce::Graphics::ScopedSaveState saved (ig);
                ready = painter (ig);
            }
            ig.setOrigin (bounds.getPosition());
            stillLayers (ig);
        }

        keyBounds = bounds;
        keyParentSize = parentSize;
        keyScale = k;
        keySoftware = software;
        keyExtras = extras;
        // Art that was not ready is still shown this once, but the next draw does not reuse it.
        valid = ready;
        provisional = !ready;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (-bounds.getPosition());
    // Undoes the target's scale so that one image pixel covers one physical pixel, which is why
    // low resampling quality is enough.
    g.addTransform (juce::AffineTransform::scale (1.0f / k));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    if (!g.getClipBounds().isEmpty())
        g.drawImageAt (image, 0, 0);
}
} // namespace wispel::ui
