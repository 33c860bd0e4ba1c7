/*
 * Composes knob sprites from a body image, a sheet of cap frames and a matching sheet of light,
 * then caches them by size, frame and glow. The scaled body is cached by itself and shared by all
 * frames, so a new frame only redraws the area around the cap. When a master is not ready, the
 * sprite call returns empty and its job is retried later. The prepare and warm calls load masters
 * or render sprites ahead of time, choosing between decoding at once and queueing by the thread
 * they are on.
 */
#include "art/Store.h"

#include "art/PixelOps.h"
#include "art/Resample.h"

namespace tamsic::family::art
{
namespace
{
    struct KnobStems
    {
        juce::String body, cap, light;
        int tag = 0;
        bool dim = false;
    };

    KnobStems knobStems (const Store& store, const Store::Set& set, const KnobArt& k, int sizePx, bool dim)
    {
        KnobStems chosen;
        // The dimmed look needs both its body and its cap; if either is absent, both fall back to
        // the normal ones and the sprite shares the normal key.
        chosen.dim = dim && k.dimBody.isNotEmpty() && k.dimCap.isNotEmpty();
        chosen.body = chosen.dim ? k.dimBody : k.body;
        chosen.cap = chosen.dim ? k.dimCap : k.cap;
        chosen.light = k.light;
        // The undimmed body decides, so both looks of a knob switch masters at the same size.
        chosen.tag =
            double (sizePx) / double (k.frame) > Store::largeMasterRatio && store.hasFile (set, k.body, 1) ? 1 : 0;
        return chosen;
    }
} // namespace

// Tells whether a master was put off, either by a Deferring scope that noted a key or by a need
// recorded for the message thread. Callers ask after fetching and before caching, so that an
// incomplete picture is not kept.
bool Store::mastersMissing() noexcept
{
    const auto* scope = Deferring::current();
    return (scope != nullptr && scope->isNotEmpty()) || wantsMain();
}

bool Store::mayDecodeHere() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return (mm == nullptr || mm->isThisTheMessageThread()) && Deferring::current() == nullptr;
}

// Fractions are rounded to thousandths: an opaque green glow with strength 0.25, white 1 and keep
// 0 gives "|ff00ff00:250:1000:0".
juce::String Store::glowKey (Glow glow)
{
    return "|" + juce::String::toHexString (glow.colour.getARGB()) + ":" +
           juce::String (juce::roundToInt (glow.strength * 1000.0f)) + ":" +
           juce::String (juce::roundToInt (glow.white * 1000.0f)) + ":" +
           juce::String (juce::roundToInt (glow.keep * 1000.0f));
}

const KnobArt* Store::knobArt (const juce::String& set, int px, const Set*& found)
{
    found = setWithKnob (set, px);
    return found != nullptr ? &found->knobs.at (px) : nullptr;
}

juce::Image Store::knobSprite (const juce::String& set, int px, int frame, Glow glow, int sizePx, bool dim)
{
    const Set* s = nullptr;
    const auto* k = knobArt (set, px, s);
    if (k == nullptr || sizePx < 2)
        return {};

    // Frames outside the range are clamped: with 64 frames, 70 becomes 63, and with none the
    // result is 0.
    const auto f = juce::jlimit (0, std::max (1, k->frames) - 1, frame);
    const auto stems = knobStems (*this, *s, *k, sizePx, dim);
    const auto& grid = k->masters[size_t (stems.tag)];
    const auto sizeKey = "|" + juce::String (px) + "|" + juce::String (sizePx);
    const auto key = s->name + (stems.dim ? "|knobdim" : "|knob") + sizeKey + "|" + juce::String (f) + glowKey (glow);

    {
        const juce::ScopedLock sl (lock);
        if (auto cached = spriteCache.find (key); cached.isValid())
            return cached;
    }

    const auto body = master (*s, stems.body, stems.tag);
    const auto cap = master (*s, stems.cap, stems.tag);
    const auto light = master (*s, stems.light, stems.tag);
    // Only the body is required. Without a cap the sprite is the bare scaled body.
    if (mastersMissing() || !body.isValid() || grid.size <= 0)
        return {};

    const double scale = double (sizePx) / grid.size;
    const auto bodyKey = s->name + (stems.dim ? "|bodydim" : "|body") + sizeKey;
    juce::Image scaledBody;
    {
        const juce::ScopedLock sl (lock);
        scaledBody = spriteCache.find (bodyKey);
    }
    if (!scaledBody.isValid())
    {
        auto resized = softwareImage (juce::Image::ARGB, sizePx, sizePx);
        resample (body, {}, resized, {}, resized.getBounds(), scale, scale);
        scaledBody = keep (spriteCache, bodyKey, resized);
    }

    // The scaled body is in the cache and shared by other frames, so the cap is drawn on a copy.
    auto composite = scaledBody.createCopy();
    if (cap.isValid() && size_t (f) < grid.at.size())
    {
        const auto at = grid.at[size_t (f)];
        // Frames fill the sheet row by row: with 5 columns, frame 13 lies in column 3 of row 2,
        // counting from zero.
        const juce::Point<int> cell ((f % grid.cols) * grid.cellW, (f / grid.cols) * grid.cellH);

        // The patch reaches past the cell by the filter's reach and more, so the body pixels around
        // the cap come out as a resample of the whole composed master would give them.
        const int c = int (std::ceil (1.0 / scale));
        const int r = int (std::ceil (3.0 * std::max (1.0, 1.0 / scale)));
        // At half size c is 2 and r is 6, which makes the margin 17.
        const int m = c + 2 * r + 3;
        const auto region = juce::Rectangle<int> (at.x - m, at.y - m, grid.cellW + 2 * m, grid.cellH + 2 * m)
                                .getIntersection ({0, 0, grid.size, grid.size});

        auto patch = copyRect (body, region);
        const auto inPatch = at - region.getPosition();
        overCell (cap, cell, patch, inPatch, grid.cellW, grid.cellH);
        addLight (curve, light, cell, patch, inPatch, grid.cellW, grid.cellH, glow);

        // Only r + 1 master pixels around the cell are redrawn, fewer than the patch's margin. At
        // half size that is 7 of 17, so the filter still finds 10 real body pixels beyond the
        // outermost redrawn one.
        const int x0 = int (std::floor ((at.x - r - 1) * scale));
        const int y0 = int (std::floor ((at.y - r - 1) * scale));
        const int x1 = int (std::ceil ((at.x + grid.cellW + r + 1) * scale));
        const int y1 = int (std::ceil ((at.y + grid.cellH + r + 1) * scale));
        resample (patch, region.getPosition(), composite, {}, {x0, y0, x1 - x0, y1 - y0}, scale, scale);
    }

    return keep (spriteCache, key, composite);
}

// The images are thrown away; the call matters for what it leaves behind, either cached masters or
// needs recorded for the message thread.
void Store::warmKnobMasters (const juce::String& set, int px, int sizePx, bool dim)
{
    const Set* s = nullptr;
    const auto* k = knobArt (set, px, s);
    if (k == nullptr || sizePx < 2)
        return;

    const auto stems = knobStems (*this, *s, *k, sizePx, dim);
    for (const auto* stem : {&stems.body, &stems.cap, &stems.light})
        master (*s, *stem, stems.tag);
}

void Store::prepareKnob (const juce::String& set, int px, int frame, Glow glow, int sizePx, bool dim)
{
    if (sizePx < 2)
        return;

    // Decoding here spares the job a round trip through the message thread.
    if (mayDecodeHere())
        warmKnobMasters (set, px, sizePx, dim);

    const auto key = "prepare|" + set + "|knob|" + juce::String (px) + "|" + juce::String (sizePx) + "|" +
                     juce::String (frame) + glowKey (glow) + (dim ? "|dim" : "");
    queue (
        key, [set, px, frame, glow, sizePx, dim] (Store& s) { s.knobSprite (set, px, frame, glow, sizePx, dim); },
        false);
}

// A knob not on show is decoded right here if the thread allows it. One on show, or a call from
// elsewhere, becomes a parked job, so the decoding waits for an idle moment.
void Store::warmKnob (const juce::String& set, int px, int sizePx, bool dim, bool shown)
{
    if (!shown && mayDecodeHere())
    {
        warmKnobMasters (set, px, sizePx, dim);
        return;
    }

    const auto key = "warm|" + set + "|" + juce::String (px) + "|" + juce::String (sizePx) + (dim ? "|dim" : "");
    queue (
        key, [set, px, sizePx, dim] (Store& s) { s.warmKnobMasters (set, px, sizePx, dim); }, true);
}
} // namespace tamsic::family::art
