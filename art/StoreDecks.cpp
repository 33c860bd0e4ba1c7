/*
 * Draws a set's deck image at a requested size, and smaller patches with lights and brightness
 * lifts painted in, by resampling decoded master images. Both paths look in a cache under the
 * shared lock, fetch their masters, and come back empty when a master still has to be decoded on
 * the message thread. Deck renders are shared between threads through flights, whereas two threads
 * may draw the same patch and the first one cached wins. Preparing a deck queues the same render
 * in the background, so that a later request can find it cached.
 */
#include "art/Store.h"

#include "art/PixelOps.h"
#include "art/Resample.h"

namespace tamsic::family::art
{
namespace
{
    constexpr int meanStep = 8; // the deck mean samples every 8th column of every 8th row

    // The mean colour of an image from a sparse grid of its unpremultiplied pixels, opaque.
    juce::Colour sampledMean (const juce::Image& image)
    {
        const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
        double sum[3] = {};
        int n = 0;
        for (int y = 0; y < d.height; y += meanStep)
            for (int x = 0; x < d.width; x += meanStep, ++n)
            {
                const auto* p = d.getPixelPointer (x, y);
                int rgb[3];
                if (d.pixelFormat == juce::Image::ARGB)
                {
                    const auto* px = reinterpret_cast<const juce::PixelARGB*> (p);
                    const int a = px->getAlpha();
                    const int stored[3] = {px->getRed(), px->getGreen(), px->getBlue()};
                    // Stored channels are premultiplied, so they are divided by alpha: 64 at alpha
                    // 128 gives 64 * 255 / 128 = 127. A fully transparent pixel counts as black,
                    // which also avoids dividing by zero.
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = a == 255 ? stored[c] : a == 0 ? 0 : std::min (255, stored[c] * 255 / a);
                }
                else if (d.pixelFormat == juce::Image::RGB)
                {
                    const auto* px = reinterpret_cast<const juce::PixelRGB*> (p);
                    rgb[0] = px->getRed(), rgb[1] = px->getGreen(), rgb[2] = px->getBlue();
                }
                else
                {
                    rgb[0] = rgb[1] = rgb[2] = p[0];
                }
                for (int c = 0; c < 3; ++c)
                    sum[c] += rgb[c];
            }

        if (n == 0)
            return juce::Colours::black;
        return juce::Colour (juce::uint8 (juce::roundToInt (sum[0] / n)), juce::uint8 (juce::roundToInt (sum[1] / n)),
                             juce::uint8 (juce::roundToInt (sum[2] / n)));
    }

    // Picks the large master (1) only when the width exceeds the ratio and that file exists;
    // otherwise 0, whose file is not checked here. The frame width is raised to at least 1 so that
    // an unset frame cannot divide by zero.
    int masterTagFor (const Store& store, const Store::Set& s, const juce::String& stem, int w)
    {
        const double ratio = double (w) / std::max (1, s.frame.x);
        return ratio > Store::largeMasterRatio && store.hasFile (s, stem, 1) ? 1 : 0;
    }
} // namespace

// Serves the cached deck or renders it once, however many threads ask at the same time: the first
// to find no flight for the key renders, and the rest wait for its result. The loop goes round
// again only after a flight that failed.
juce::Image Store::deck (const juce::String& set, int w, int h)
{
    const auto* s = find (set);
    if (s == nullptr || w < 2 || h < 2 || s->deck.isEmpty())
        return {};

    const int tag = masterTagFor (*this, *s, s->deck, w);
    if (!hasFile (*s, s->deck, tag))
        return {};

    const auto key = deckKey (s->name, w, h);
    juce::Image result;
    for (;;)
    {
        std::shared_ptr<Flight> flight;
        bool renderer = false;
        {
            const juce::ScopedLock sl (lock);
            if (auto cached = deckCache.find (key); cached.isValid())
            {
                result = cached;
                break;
            }

            // A painter's Deferring scope must not render, so it notes the first key it missed and
            // leaves with an empty image. Later misses keep that first key.
            if (auto* missKey = Deferring::current())
            {
                if (missKey->isEmpty())
                    *missKey = key;
                return {};
            }

            // Indexing creates an empty slot for a new key, so a null slot means that this thread
            // is the renderer.
            auto& slot = flights[key];
            renderer = slot == nullptr;
            if (renderer)
                slot = std::make_shared<Flight>();
            flight = slot;
        }

        if (!renderer)
        {
            // The wait happens outside the lock, because the renderer needs the lock to land its
            // result.
            flight->done.wait();
            if (flight->failed)
                continue; // its master was left for the message thread: try again ourselves
            result = flight->image;
            break;
        }

        // From here each way out, an exception included, ends the flight and wakes the waiting
        // threads through this object's destructor.
        Landing landing (*this, key, flight);
        // The flag is cleared so that its value after the render tells of this render alone; the
        // earlier value is merged back in below.
        const auto oldWantsMain = std::exchange (wantsMain(), false);
        juce::Image out;
        if (const auto m = master (*s, s->deck, tag); m.isValid())
        {
            bool needMean = false;
            {
                const juce::ScopedLock sl (lock);
                // A mean with zero alpha has not been computed yet. The sampling runs outside the
                // lock, so the value is tested again before storing and the first result stays.
                needMean = s->mean.getAlpha() == 0;
            }
            if (needMean)
            {
                const auto mean = sampledMean (m);
                const juce::ScopedLock sl (lock);
                auto& stored = sets.at (s->name).mean;
                if (stored.getAlpha() == 0)
                    stored = mean;
            }

            out = softwareImage (m.getFormat(), w, h);
            resample (m, {}, out, {}, out.getBounds(), double (w) / m.getWidth(), double (h) / m.getHeight());
        }
        const bool failed = wantsMain();
        wantsMain() = oldWantsMain || failed;

        {
            const juce::ScopedLock sl (lock);
            // Caching the deck and ending its flight under one hold of the lock leaves no moment
            // in which another thread finds neither and renders it again.
            if (out.isValid() && !failed)
                deckCache.add (key, out);
            landing.land (failed ? juce::Image() : out, failed);
        }
        result = flight->image;
        break;
    }

    if (result.isValid())
    {
        const juce::ScopedLock sl (lock);
        // Keys run from least to most recently requested, and a repeat moves its key to the back.
        // Were the limit 2, requests for A, B, A, C would drop B and keep A and C.
        auto& kept = deckSizes[s->name];
        kept.erase (std::remove (kept.begin(), kept.end(), key), kept.end());
        kept.push_back (key);
        while (kept.size() > size_t (decksKeptPerSet))
        {
            deckCache.remove (kept.front());
            kept.erase (kept.begin());
        }
    }
    return result;
}

juce::String Store::deckKey (const juce::String& set, int w, int h)
{
    return set + "|deck|" + juce::String (w) + "x" + juce::String (h);
}

// Records what the requester now wants, replacing its earlier size, so that queued jobs for sizes
// nobody wants are dropped before they run. Without a requester the job carries no want and is not
// dropped that way.
void Store::prepareDeck (const juce::String& set, int w, int h, const void* requester)
{
    if (w < 2 || h < 2)
        return;

    const auto wanted = requester != nullptr ? deckKey (set, w, h) : juce::String();
    if (requester != nullptr)
        want (requester, wanted);

    // Decoding the deck master here spares the job a round trip through the message thread.
    if (mayDecodeHere())
        if (const auto* s = find (set); s != nullptr && s->deck.isNotEmpty() && s->frame.x > 0)
            master (*s, s->deck, masterTagFor (*this, *s, s->deck, w));

    const auto size = juce::String (w) + "x" + juce::String (h);
    queue (
        "prepare|" + set + "|" + size, [set, w, h] (Store& store) { store.deck (set, w, h); }, false, wanted);

    // The crops' masters are only warmed, not drawn, so this job is parked until the store is
    // idle. It looks the set up again when it runs instead of holding a pointer to it.
    queue (
        "prepare|" + set + "|crops|" + juce::String (w),
        [set, w] (Store& store)
        {
            const auto* s = store.find (set);
            if (s == nullptr || s->frame.x < 1 || s->crops.empty())
                return;

            const bool large = double (w) / s->frame.x > largeMasterRatio;
            for (const auto& [stem, crop] : s->crops)
                store.master (*s, stem, large && store.hasFile (*s, stem, 1) ? 1 : 0);
        },
        true);
}

// Builds one piece of the picture and returns it with its place in device pixels. With a stem the
// piece is that crop's own image; without one it is cut from the deck, large enough for all the
// lights and lifts. Lifts are applied first, then lights, both at master resolution, and the
// result is resampled last.
Store::Patched Store::patch (const juce::String& set, const juce::String& stem, const std::vector<Lit>& lits, int w,
                             int h, const std::vector<Lift>& lifts)
{
    const auto* s = find (set);
    if (s == nullptr || s->frame.x < 1 || s->frame.y < 1 || w < 2 || h < 2 ||
        (stem.isEmpty() && lits.empty() && lifts.empty()))
        return {};

    // One file decides the master size, and the same tag then serves the base and every light, so
    // their pixels share one grid.
    const auto& tested = stem.isNotEmpty() ? stem : !lits.empty() ? lits.front().light : s->deck;
    const int tag = masterTagFor (*this, *s, tested, w);

    auto key = s->name + "|patch|" + stem + "|" + juce::String (w) + "x" + juce::String (h);
    for (const auto& lit : lits)
        key << "|" << lit.light << glowKey (lit.glow);
    for (const auto& lift : lifts)
    {
        key << "|lift" << lift.rect.toString() << ":" << juce::String (lift.radius) << ":"
            << juce::String (juce::roundToInt (lift.gain * 1000.0f));
        // Zero and negative feathers all give the same one-pixel edge, so they add nothing to the
        // key.
        if (lift.feather > 0.0f)
            key << ":" << juce::String (lift.feather);
    }

    // Master pixels per design unit, and device pixels per master pixel.
    const double masterW = std::round (s->frame.x * masterScale[size_t (tag)]);
    const double masterH = std::round (s->frame.y * masterScale[size_t (tag)]);
    const double kx = masterW / s->frame.x, ky = masterH / s->frame.y;
    // For a frame 400 units wide and a master scale of 2, the master is 800 wide and kx is 2; a
    // request for 600 pixels then gives sx = 0.75.
    const double sx = w / masterW, sy = h / masterH;

    const auto cropOf = [s, tag] (const juce::String& name)
    {
        const auto found = s->crops.find (name);
        // An unknown name gives an empty rectangle, which leaves the union of regions unchanged.
        return found != s->crops.end() ? found->second.at (tag) : juce::Rectangle<int>();
    };

    struct Shape
    {
        // The feather is the full width of the soft band centred on the outline. The edge is how
        // far the shape can touch pixels outside it: half the band plus half a pixel, so 3 for a
        // feather of 5.
        double x, y, w, h, feather, edge;
    };
    const auto shapeOf = [kx, ky] (const Lift& lift)
    {
        const double feather = lift.feather > 0.0f ? std::max (1.0, lift.feather * kx) : 1.0;
        return Shape{lift.rect.getX() * kx,
                     lift.rect.getY() * ky,
                     lift.rect.getWidth() * kx,
                     lift.rect.getHeight() * ky,
                     feather,
                     std::max (1.0, 0.5 * feather + 0.5)};
    };
    const auto boundsOf = [] (const Shape& l)
    {
        const auto x0 = int (std::floor (l.x - l.edge)), y0 = int (std::floor (l.y - l.edge));
        const auto x1 = int (std::ceil (l.x - l.edge + std::max (0.0, l.w + 2 * l.edge)));
        const auto y1 = int (std::ceil (l.y - l.edge + std::max (0.0, l.h + 2 * l.edge)));
        return juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1);
    };

    juce::Rectangle<int> region;
    if (stem.isNotEmpty())
    {
        region = cropOf (stem);
    }
    else
    {
        for (const auto& lit : lits)
            region = region.getUnion (cropOf (lit.light));
        // A lift reaching past the frame would make the patch repeat the deck's edge beyond it.
        const juce::Rectangle<int> frame (0, 0, int (masterW), int (masterH));
        for (const auto& lift : lifts)
            region = region.getUnion (boundsOf (shapeOf (lift)).getIntersection (frame));
    }
    if (region.isEmpty())
        return {};

    // Rounds outwards to whole device pixels: a region from 11 to 30 at a scale of 0.75 covers
    // 8.25 to 22.5 and becomes 8 to 23.
    const auto area = juce::Rectangle<int>::leftTopRightBottom (
        int (std::floor (region.getX() * sx)), int (std::floor (region.getY() * sy)),
        int (std::ceil (region.getRight() * sx)), int (std::ceil (region.getBottom() * sy)));

    {
        const juce::ScopedLock sl (lock);
        if (auto cached = spriteCache.find (key); cached.isValid())
            return {cached, area};
    }

    // All the masters are requested before any is tested, so one background run records every need
    // at once instead of finding them one retry at a time.
    const auto base = master (*s, stem.isNotEmpty() ? stem : s->deck, tag);
    std::vector<juce::Image> lights;
    for (const auto& lit : lits)
        lights.push_back (master (*s, lit.light, tag));
    if (mastersMissing() || !base.isValid())
        return {};

    juce::Image working;
    juce::Point<int> origin;
    if (stem.isEmpty())
    {
        // A margin of real deck pixels around the region, beyond the filter's reach.
        const int r = int (std::ceil (3.0 * std::max (1.0, 1.0 / std::min (sx, sy))));
        // At half size the reach r is 6 master pixels, which makes the margin 16.
        const int m = 2 * r + 4;
        const auto source = region.expanded (m).getIntersection (base.getBounds());
        working = copyRect (base, source);
        origin = source.getPosition();
    }
    else
    {
        // A juce::Image is a shared handle, so painting into the master itself would alter the
        // cached one.
        working = base.createCopy();
        origin = region.getPosition();
    }
    if (working.getFormat() != juce::Image::ARGB)
        return {};

    for (const auto& lift : lifts)
    {
        const auto l = shapeOf (lift);
        if (lift.gain == 1.0f || l.w <= 0.0 || l.h <= 0.0)
            continue;

        // The radius is held to half the shorter side, which keeps hx and hy from going negative.
        const double rr = juce::jlimit (0.0, std::min (l.w, l.h) / 2.0, double (lift.radius) * kx);
        const double cx = l.x + l.w / 2.0, cy = l.y + l.h / 2.0;
        const double hx = l.w / 2.0 - rr, hy = l.h / 2.0 - rr;
        const auto bounds = boundsOf (l) - origin;
        const auto& toLinear = curve.toLinear;

        juce::Image::BitmapData d (working, juce::Image::BitmapData::readWrite);
        for (int row = std::max (0, bounds.getY()); row < std::min (d.height, bounds.getBottom()); ++row)
            for (int col = std::max (0, bounds.getX()); col < std::min (d.width, bounds.getRight()); ++col)
            {
                auto* px = reinterpret_cast<juce::PixelARGB*> (d.getPixelPointer (col, row));
                const int a = px->getAlpha();
                if (a == 0)
                    continue;

                // Signed distance to the rounded rectangle, turned into coverage across the feather.
                const double qx = std::abs (origin.x + col + 0.5 - cx) - hx;
                const double qy = std::abs (origin.y + row + 0.5 - cy) - hy;
                const double distance =
                    std::hypot (std::max (qx, 0.0), std::max (qy, 0.0)) + std::min (std::max (qx, qy), 0.0) - rr;
                // With a feather of 4, a pixel on the outline gets 0.5, one 2 pixels inside gets
                // 1, and one 1 pixel outside gets 0.25.
                const double coverage = juce::jlimit (0.0, 1.0, 0.5 - distance / l.feather);
                if (coverage <= 0.0)
                    continue;

                const double gain = 1.0 + coverage * (lift.gain - 1.0);
                juce::uint8 rgb[3] = {px->getRed(), px->getGreen(), px->getBlue()};
                for (auto& c : rgb)
                {
                    // The gain applies to linear light, so the colour is unpremultiplied, taken
                    // through the curve and back, then premultiplied again: 200 at alpha 128 is
                    // stored as 100.
                    const int plain = a == 255 ? c : std::min (255, c * 255 / a);
                    const int lit = curve.toSrgb[size_t (
                        Curve::srgbIndex (toLinear[size_t (plain)] * gain * (Curve::srgbSteps - 1) + 0.5))];
                    c = juce::uint8 (a == 255 ? lit : lit * a / 255);
                }
                px->setARGB (juce::uint8 (a), rgb[0], rgb[1], rgb[2]);
            }
    }

    for (size_t i = 0; i < lits.size(); ++i)
    {
        const auto c = cropOf (lits[i].light);
        addLight (curve, lights[i], {}, working, c.getPosition() - origin, c.getWidth(), c.getHeight(), lits[i].glow);
    }

    auto out = softwareImage (juce::Image::ARGB, area.getWidth(), area.getHeight());
    resample (working, origin, out, area.getPosition(), area, sx, sy);
    return {keep (spriteCache, key, out), area};
}
} // namespace tamsic::family::art
