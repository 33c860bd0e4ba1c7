/*
 * Places a deck-drawn control and paints its changing parts over the deck. placeOn must run first,
 * because it sets `area` and `scale`, through which the drawing methods turn design units into the
 * owner's pixels. patch asks the art store for an image at the deck's device size, and in a window
 * it draws what is cached and queues what is not. Words and focus rings are drawn directly.
 */
#include "family/DeckPart.h"

#include "art/Blit.h"
#include "family/Fade.h"
#include "family/Saturate.h"

#include <cmath>

namespace tamsic::family::detail
{

namespace
{
    float physicalScale (juce::Graphics& g)
    {
        // Never below 1, so the divisions by this factor further down are sound and art is not
        // requested below logical size.
        return juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    }
} // namespace

DeckPart::DeckPart (Theme t, juce::String set, juce::String regionNameIn)
    : theme (std::move (t)), setName (std::move (set)), regionName (std::move (regionNameIn))
{
}

std::optional<art::Region> DeckPart::region() const
{
    auto& store = art::Store::get();
    const juce::ScopedLock sl (store.lock);
    // The region is copied out while the lock is held, since the pointer leads into the store's
    // own data.
    if (const auto* r = store.region (setName, regionName))
        return *r;
    return std::nullopt;
}

juce::Rectangle<int> DeckPart::placeOn (juce::Rectangle<int> newArea)
{
    area = newArea;
    {
        auto& store = art::Store::get();
        const juce::ScopedLock sl (store.lock);
        const auto* set = store.find (setName);
        // Only the width sets the scale, for both axes: a frame 1000 wide on an area 1500 wide
        // gives 1.5. A missing set or an empty frame gives 1.
        scale = set != nullptr && set->frame.x >= 1 ? float (area.getWidth()) / float (set->frame.x) : 1.0f;
    }

    const auto r = region();
    if (!r)
        return {};

    const auto grown = r->rect.expanded (1);
    // Edges round outwards so that no part of the grown region is cut off. At scale 1.5, a region
    // from x 10 to 30 grows to 9 to 31, which is 13.5 to 46.5 and becomes 13 to 47.
    const auto left = saturatedInt (std::floor (double (grown.getX()) * scale));
    const auto top = saturatedInt (std::floor (double (grown.getY()) * scale));
    const auto right = saturatedInt (std::ceil (double (grown.getX() + juce::jmax (0, grown.getWidth())) * scale));
    const auto bottom = saturatedInt (std::ceil (double (grown.getY() + juce::jmax (0, grown.getHeight())) * scale));
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) + area.getPosition();
}

juce::Point<float> DeckPart::toOwner (const juce::Component& owner, juce::Point<float> p) const
{
    // Both positions are in the parent's coordinates. With the area at (100, 50), the owner at
    // (113, 60) and scale 1.5, the design point (10, 10) lands at (2, 5).
    return (area.getPosition() - owner.getPosition()).toFloat() + p * scale;
}

void DeckPart::patch (juce::Graphics& g, const juce::Component& owner, const juce::String& stem,
                      const std::vector<art::Store::Lit>& lits, const std::vector<art::Lift>& lifts) const
{
    auto& store = art::Store::get();
    const auto phys = physicalScale (g);
    // The size of the whole deck in device pixels, not of this control; the patch's own place is
    // given within it.
    const auto w = int (std::nearbyint (area.getWidth() * phys)), h = int (std::nearbyint (area.getHeight() * phys));

    // Size and lifts are left out of this key, so that a patch drawn at an earlier size can still
    // be found during a resize.
    auto drawnKey = stem;
    for (const auto& lit : lits)
        drawnKey << "|" << lit.light;

    art::Store::Patched patched;
    // Without a window there may be no later repaint to show a deferred patch, so it is requested
    // outright.
    if (owner.getPeer() == nullptr)
    {
        patched = store.patch (setName, stem, lits, w, h, lifts);
    }
    else
    {
        // While the window's size is still changing only a cached patch is drawn.
        const auto held = store.artHeld (owner);
        juce::String missKey;
        {
            const art::Store::Deferring scope (held);
            patched = store.patch (setName, stem, lits, w, h, lifts);
            // Read before the scope closes; a key that is not empty means the patch was not
            // available.
            missKey = scope.missKey;
        }
        if (missKey.isNotEmpty())
        {
            if (held)
            {
                if (const auto last = drawn.find (drawnKey); last != drawn.end())
                {
                    const auto& [image, at] = last->second.patched;
                    // Stretches the old patch from the deck size it was made for. If that was 800
                    // wide and the deck is now 1000, `sx` is 1.25 and a patch at x 80 moves to
                    // 100. Dividing by `phys` afterwards returns to logical units.
                    const auto sx = float (w) / float (last->second.backdrop.x);
                    const auto sy = float (h) / float (last->second.backdrop.y);
                    const auto offset = (owner.getPosition() - area.getPosition()).toFloat() * phys;
                    const juce::Graphics::ScopedSaveState saved (g);
                    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                    g.drawImage (image,
                                 {(float (at.getX()) * sx - offset.x) / phys,
                                  (float (at.getY()) * sy - offset.y) / phys, float (at.getWidth()) * sx / phys,
                                  float (at.getHeight()) * sy / phys},
                                 juce::RectanglePlacement::stretchToFit);
                }
                // While held, a miss queues nothing, so the sizes passed through during a resize
                // start no rendering here.
                return;
            }
            store.await (owner, {});
            // The job captures copies and not `this`, so it does not depend on this part still
            // existing when it runs.
            store.queue (
                missKey,
                [set = setName, stem, lits, w, h, lifts] (art::Store& s) { s.patch (set, stem, lits, w, h, lifts); },
                false);
            return;
        }
    }

    if (!patched.image.isValid())
        return;

    drawn[drawnKey] = {patched, {w, h}};
    const auto offset = (owner.getPosition() - area.getPosition()).toFloat() * phys;
    art::blit (g, patched.image, phys, float (patched.area.getX()) - offset.x, float (patched.area.getY()) - offset.y);
}

void DeckPart::word (juce::Graphics& g, const juce::Component& owner, const juce::String& text, juce::Point<float> at,
                     juce::Colour colour, bool pressed, const KeyWord& style) const
{
    const auto font = art::Store::get().font (juce::jmax (11.0f, style.size) * scale, style.bold, 0.0f);
    const auto h = font.getHeight();
    const auto nearest = [] (float v) { return std::nearbyint (v); };

    // The box is 300 design units wide and two font heights tall, with the point at its middle, so
    // centring the text centres it on the point. Rounding keeps the box on whole logical pixels.
    juce::Rectangle<float> box (nearest (at.x * scale + float (area.getX() - owner.getX()) - 150.0f * scale),
                                nearest (at.y * scale + float (area.getY() - owner.getY()) - h),
                                nearest (300.0f * scale), nearest (2.0f * h));
    if (pressed)
    {
        const auto phys = physicalScale (g);
        // Sinks by one design pixel rounded to whole device pixels, and by one device pixel at the
        // least: scale 1.5 at factor 2 gives 3 device pixels, or 1.5 logical ones.
        box = box.translated (0.0f, juce::jmax (1.0f, nearest (scale * phys)) / phys);
    }

    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, box, juce::Justification::centred, false);
}

void DeckPart::focusRing (juce::Graphics& g, const juce::Component& cap, juce::Rectangle<float> designKey) const
{
    const auto* owner = cap.getParentComponent();
    if (owner == nullptr)
        return;

    // The ring is painted in the cap's coordinates, so the cap must be a direct child of the owner
    // that the deck is mapped to.
    const auto topLeft = toOwner (*owner, designKey.getTopLeft()) - cap.getPosition().toFloat();
    const auto inset = 3.0f * scale;
    const juce::Rectangle<float> ring (topLeft.x + inset, topLeft.y + inset,
                                       juce::jmax (0.0f, designKey.getWidth() * scale - 2 * inset),
                                       juce::jmax (0.0f, designKey.getHeight() * scale - 2 * inset));
    g.setColour (theme.dimColour.withAlpha (juce::uint8 (0xd9)));
    g.drawRoundedRectangle (ring, 2.5f * scale, 1.0f);
}

juce::Colour DeckPart::disabledInk() const
{
    return faded (theme.dimColour, theme.shape[Theme::disabledWordAlpha]);
}

art::Glow DeckPart::lightGlow() const
{
    return {theme.accentColour, theme.shape[Theme::deckLightGlow], 0.0f, 1.0f};
}

} // namespace tamsic::family::detail
