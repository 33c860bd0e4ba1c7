/*
 * Builds lamp and head key bitmaps at a requested pixel size from master images. Both methods work
 * out the target size, look for a cached sprite, load the masters, compose at master resolution,
 * resample once and pass the result to keep. The lock is held just for the lookup, so two threads
 * can build the same sprite at once. An unknown set, an unusable size or a missing master gives an
 * invalid image, which is not cached.
 */
#include "art/Store.h"

#include "art/PixelOps.h"
#include "art/Resample.h"

namespace tamsic::family::art
{
namespace
{
    bool isArgb (const juce::Image& image)
    {
        return image.isValid() && image.getFormat() == juce::Image::ARGB;
    }
} // namespace

juce::Image Store::lampSprite (const juce::String& set, Glow glow, int sizePx)
{
    const auto* s = setWithLamp (set);
    if (s == nullptr || sizePx < 2)
        return {};

    // A 40 x 20 lamp asked for at 60 pixels gets ratio 1.5 and height 30.
    const double ratio = double (sizePx) / std::max (1, s->lampSize.x);
    const int h = std::max (1, juce::roundToInt (s->lampSize.y * ratio));
    const auto key = s->name + "|lamp|" + juce::String (sizePx) + glowKey (glow);
    {
        const juce::ScopedLock sl (lock);
        if (auto cached = spriteCache.find (key); cached.isValid())
            return cached;
    }

    // The light takes the tag chosen from the body's file, so both come from the same size of
    // master.
    const int tag = ratio > largeMasterRatio && hasFile (*s, s->lampBody, 1) ? 1 : 0;
    const auto body = master (*s, s->lampBody, tag);
    const auto light = master (*s, s->lampLight, tag);
    if (mastersMissing() || !isArgb (body))
        return {};

    // The light is added once at master resolution, so one resample makes the finished sprite.
    auto lit = body.createCopy();
    // A juce::Image shares its pixels when copied by value, so the light goes into a deep copy and
    // the master stays unlit.
    addLight (curve, light, {}, lit, {}, lit.getWidth(), lit.getHeight(), glow);

    auto out = softwareImage (juce::Image::ARGB, sizePx, h);
    resample (lit, {}, out, {}, out.getBounds(), double (sizePx) / lit.getWidth(), double (h) / lit.getHeight());
    return keep (spriteCache, key, out);
}

juce::Image Store::headKeySprite (const juce::String& set, bool hover, float width, float scale)
{
    const auto* s = setWithHeadKey (set);
    if (s == nullptr || scale <= 0.0f)
        return {};

    const int dh = juce::roundToInt (scale * float (s->headKeySize.y));
    const int dw = juce::roundToInt (scale * width);
    if (dw < 2 || dh < 2)
        return {};

    const auto& stem = hover ? s->headKeyHover : s->headKeyBody;
    // Keyed by rounded pixel size, so width and scale pairs that round alike share a sprite.
    const auto key = s->name + "|headkey|" + stem + "|" + juce::String (dw) + "x" + juce::String (dh);
    {
        const juce::ScopedLock sl (lock);
        if (auto cached = spriteCache.find (key); cached.isValid())
            return cached;
    }

    const int tag = scale > largeMasterRatio && hasFile (*s, stem, 1) ? 1 : 0;
    const auto m = master (*s, stem, tag);
    if (mastersMissing() || !isArgb (m) || s->headKeySize.x < 1)
        return {};

    const int mw = m.getWidth(), mh = m.getHeight();
    // Master pixels per layout unit: a 240 pixel master for a 80 unit key gives 3, so width 100
    // becomes 300 columns.
    const double k = double (mw) / s->headKeySize.x;
    const int wide = std::max (4, int (std::lround (width * k)));
    // The ends never overlap: with wide 20 and both ends 30, each gets 10 columns and no centre
    // remains.
    const int left = std::min (wide / 2, int (std::lround (s->headKeyEnds[0] * k)));
    const int right = std::min (wide - left, int (std::lround (s->headKeyEnds[1] * k)));

    // The centre strip is kept inside the master: a tiny master, or ends wider than it, would
    // otherwise read pixels of other rows or past the image.
    const int c = std::max (1, int (std::lround (4.0 * k)));
    const int stripStart = juce::jlimit (0, mw - 1, mw / 2 - c);
    const int stripEnd = std::min (mw, stripStart + 2 * c);
    const int stripCount = stripEnd - stripStart;
    const auto column = [mw] (int x) { return juce::jlimit (0, mw - 1, x); };

    auto wideImage = softwareImage (juce::Image::ARGB, wide, mh);
    {
        const juce::Image::BitmapData in (m, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (wideImage, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < mh; ++y)
        {
            // One mean colour per row fills the centre, so stretching it shows no repeated
            // columns. Adding half the count rounds to nearest.
            juce::uint8 mean[4];
            for (int ch = 0; ch < 4; ++ch)
            {
                int sum = 0;
                for (int x = stripStart; x < stripEnd; ++x)
                    sum += in.getPixelPointer (x, y)[ch];
                mean[ch] = juce::uint8 ((sum + stripCount / 2) / stripCount);
            }

            for (int x = 0; x < wide; ++x)
            {
                const juce::uint8* source = mean;
                // The left end maps straight across; on the right, column 299 of 300 reads column
                // 239 of a 240 pixel master.
                if (x < left)
                    source = in.getPixelPointer (column (x), y);
                else if (x >= wide - right)
                    source = in.getPixelPointer (column (x - wide + mw), y); // aligned to the right edge
                std::memcpy (out.getPixelPointer (x, y), source, 4);
            }
        }
    }

    auto out = softwareImage (juce::Image::ARGB, dw, dh);
    resample (wideImage, {}, out, {}, out.getBounds(), double (dw) / wide, double (dh) / mh);
    return keep (spriteCache, key, out);
}
} // namespace tamsic::family::art
