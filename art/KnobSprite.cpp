/*
 * Draws knob frames at device size and asks the store for a sprite only when it has to. draw
 * builds a key from everything that changes the pixels and compares it with the key of the sprite
 * it holds. A new sprite replaces the held one only once the store delivers it, so a miss leaves
 * the previous frame in place. prepare works out the same kind of pixel size for a component
 * without a window.
 */
#include "art/KnobSprite.h"

#include "art/Blit.h"
#include "art/DeviceScale.h"
#include "art/Store.h"

namespace tamsic::family::art
{
void KnobSprite::prepare (const juce::Component& comp, const juce::String& set, int px, int frame, Glow glow,
                          float scale, bool dim)
{
    if (comp.getPeer() != nullptr)
        return;

    auto& store = Store::get();
    const auto* s = store.setWithKnob (set, px);
    if (s == nullptr)
        return;

    const auto& k = s->knobs.at (px);
    store.prepareKnob (set, px, frame, glow, juce::roundToInt (scale * k.frame * deviceScaleOf (comp)), dim);
}

void KnobSprite::draw (juce::Graphics& g, const juce::Component& comp, juce::Rectangle<int> area,
                       const juce::String& set, int px, int frame, Glow glow, juce::Point<float> centre, float scale,
                       float alpha, bool dim)
{
    auto& store = Store::get();
    const auto* s = store.setWithKnob (set, px);
    if (s == nullptr)
        return;

    const auto& k = s->knobs.at (px);
    // A knob with 64 frames takes 70 as frame 63; 0 frames count as one.
    const auto f = juce::jlimit (0, std::max (k.frames, 1) - 1, frame);
    const auto d = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto sizePx = juce::roundToInt (k.frame * scale * d);
    const auto drawKey = set + "|" + juce::String (px) + "|" + juce::String (f) + "|" + juce::String (sizePx) +
                         Store::glowKey (glow) + (dim ? "|standby" : "");

    bool missed = false;
    if (drawKey != key || !image.isValid())
    {
        // The lambda holds copies and not this object, so it does not depend on the knob's
        // lifetime.
        auto sprite = store.ask (
            comp, area,
            [set, px, f, glow, sizePx, dim] (Store& st) { return st.knobSprite (set, px, f, glow, sizePx, dim); },
            &missed);
        // On a miss the old key stays, so the next paint asks again.
        if (!missed)
        {
            image = sprite;
            key = drawKey;
        }
    }

    const auto side = k.frame * scale;
    const juce::Point<float> p (std::round ((centre.x - side / 2) * d), std::round ((centre.y - side / 2) * d));

    if (!image.isValid())
    {
        // A null sprite without a miss is the store's answer, and nothing is drawn.
        if (missed)
        {
            const auto discAlpha = std::min (255, juce::roundToInt (k.mean.getAlpha() * alpha));
            g.setColour (k.mean.withAlpha (juce::uint8 (discAlpha)));
            // p is in device pixels; dividing by d returns it to component units.
            const auto middle = p / d + k.centre * side;
            const auto radius = k.radius * side;
            g.fillEllipse (middle.x - radius, middle.y - radius, 2 * radius, 2 * radius);
        }
        return;
    }

    g.setOpacity (alpha);
    if (image.getWidth() == sizePx)
    {
        blit (g, image, d, p.x, p.y);
    }
    else
    {
        // An older frame at another size, until the new one is ready: taken by nearest pixels, as
        // the held deck under it is, so a knob redrawn at every size of a resizing window stays cheap.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (image, {p.x / d, p.y / d, sizePx / d, sizePx / d}, juce::RectanglePlacement::stretchToFit);
    }
    g.setOpacity (1.0f);
}
} // namespace tamsic::family::art
