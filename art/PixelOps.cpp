/*
 * Works on raw bitmap bytes: nearest-pixel stretching, rectangle copies, compositing and the
 * adding of light. stretchNearest picks a stretchRows instance by the two pixel formats; the other
 * operations open their images as BitmapData and walk them directly. Colours in ARGB images are
 * premultiplied by alpha, so overCell adds the source as it stands, while addLight divides alpha
 * out before it uses the sRGB tables and multiplies it back afterwards. Nothing is shared between
 * calls; addLight only reads the Curve it is given.
 */
#include "art/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tamsic::family::art
{
namespace
{
    using BitmapData = juce::Image::BitmapData;

    constexpr int iA = juce::PixelARGB::indexA;
    constexpr int iR = juce::PixelARGB::indexR;
    constexpr int iG = juce::PixelARGB::indexG;
    constexpr int iB = juce::PixelARGB::indexB;
    constexpr int rgbIndex[3] = {iR, iG, iB};

    bool inside (const BitmapData& d, int x, int y)
    {
        return x >= 0 && y >= 0 && x < d.width && y < d.height;
    }
} // namespace

// Sizes below 1 become 1, so the result is a valid, cleared image.
juce::Image softwareImage (juce::Image::PixelFormat format, int width, int height)
{
    return juce::Image (format, std::max (1, width), std::max (1, height), true, juce::SoftwareImageType());
}

namespace
{
    // The source index under the centre of output index i of `to`, stretching `from` over it.
    int nearest (int i, int from, int to)
    {
        // Enlarging 4 pixels to 8, index 3 gives 3.5 * 4 / 8 = 1.75, so source pixel 1. The upper
        // bound keeps rounding from reaching past the last pixel.
        return std::min (from - 1, int ((i + 0.5) * from / to));
    }

    // Both rectangles are in output pixels. area fixes which source pixel each output pixel takes
    // and must not be empty; clip only limits which are written.
    template <typename To, typename From>
    void stretchRows (const BitmapData& in, BitmapData& out, juce::Rectangle<int> area, juce::Rectangle<int> clip)
    {
        clip = clip.getIntersection (area).getIntersection ({out.width, out.height});
        if (clip.isEmpty())
            return;

        // The source column of each output column, at pixel centres.
        std::vector<int> columns ((size_t)clip.getWidth());
        for (int x = 0; x < clip.getWidth(); ++x)
            columns[(size_t)x] = nearest (clip.getX() + x - area.getX(), in.width, area.getWidth()) * in.pixelStride;

        // The output columns before the first one that reads the source row's last pixel.
        const auto lastSource = (in.width - 1) * in.pixelStride;
        // Offsets never decrease, so the columns before this one may read four bytes: in a 100
        // pixel RGB row the last pixel starts at byte 297, and four bytes from there would end
        // past byte 299.
        const auto wordColumns = int (std::find (columns.begin(), columns.end(), lastSource) - columns.begin());

        // No row matches -1, so the first row is built from the source and a later copy finds its
        // model inside the clip.
        int lastRow = -1;
        for (int y = clip.getY(); y < clip.getBottom(); ++y)
        {
            auto* to = out.getPixelPointer (clip.getX(), y);
            const auto row = nearest (y - area.getY(), in.height, area.getHeight());
            if (row == lastRow)
            {
                // An enlarged row repeats the one above.
                std::memcpy (to, to - out.lineStride, (size_t)(clip.getWidth() * out.pixelStride));
                continue;
            }

            lastRow = row;
            const auto* from = in.getLinePointer (row);
            int x = 0;
            if constexpr (std::is_same_v<To, juce::PixelARGB> && std::is_same_v<From, juce::PixelRGB>)
            {
                // The window image's case: one four-byte read per pixel, its fourth byte (the next
                // pixel's, inside the row) replaced by opaque alpha, which is what set() writes.
                static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 &&
                               juce::PixelRGB::indexR == 2 && iB == 0 && iG == 1 && iR == 2 && iA == 3);
                for (; x < wordColumns; ++x)
                {
                    std::uint32_t pixel;
                    std::memcpy (&pixel, from + columns[(size_t)x], 4);
                    // Byte 3 is the top byte of a little-endian word, so this sets alpha and
                    // leaves the colour.
                    pixel |= 0xff000000u;
                    std::memcpy (to + x * 4, &pixel, 4);
                }
            }
            // Takes what the loop above left, from the first column on the source's last pixel;
            // for other format pairs, the whole row.
            for (; x < clip.getWidth(); ++x)
                reinterpret_cast<To*> (to + x * out.pixelStride)
                    ->set (*reinterpret_cast<const From*> (from + columns[(size_t)x]));
        }
    }
} // namespace

void stretchNearest (const BitmapData& in, BitmapData& out, juce::Rectangle<int> area, juce::Rectangle<int> clip)
{
    if (area.isEmpty() || in.width <= 0 || in.height <= 0)
        return;

    // Pixels are replaced, not blended. A pair without a branch, such as ARGB onto RGB, leaves the
    // output alone.
    if (in.pixelFormat == juce::Image::RGB && out.pixelFormat == juce::Image::RGB)
        stretchRows<juce::PixelRGB, juce::PixelRGB> (in, out, area, clip);
    else if (in.pixelFormat == juce::Image::RGB && out.pixelFormat == juce::Image::ARGB)
        stretchRows<juce::PixelARGB, juce::PixelRGB> (in, out, area, clip);
    else if (in.pixelFormat == juce::Image::ARGB && out.pixelFormat == juce::Image::ARGB)
        stretchRows<juce::PixelARGB, juce::PixelARGB> (in, out, area, clip);
}

void stretchNearest (const juce::Image& src, juce::Image& dst)
{
    if (!src.isValid() || !dst.isValid() || src.getFormat() != dst.getFormat())
        return;

    const BitmapData in (src, BitmapData::readOnly);
    BitmapData out (dst, BitmapData::writeOnly);
    stretchNearest (in, out, dst.getBounds(), dst.getBounds());
}

// Where r reaches outside the source, the nearest edge pixel repeats: with r.x at -2, columns 0 to
// 2 all read source column 0. An empty r gives one transparent pixel.
juce::Image copyRect (const juce::Image& src, juce::Rectangle<int> r)
{
    auto result = softwareImage (juce::Image::ARGB, r.getWidth(), r.getHeight());
    if (!src.isValid() || r.isEmpty())
        return result;

    const BitmapData in (src, BitmapData::readOnly);
    BitmapData out (result, BitmapData::writeOnly);
    for (int i = 0; i < r.getHeight(); ++i)
    {
        const int row = juce::jlimit (0, in.height - 1, r.getY() + i);
        for (int j = 0; j < r.getWidth(); ++j)
        {
            const int col = juce::jlimit (0, in.width - 1, r.getX() + j);
            auto* target = out.getPixelPointer (j, i);
            const auto* source = in.getPixelPointer (col, row);
            if (in.pixelFormat == juce::Image::ARGB)
            {
                std::memcpy (target, source, 4);
            }
            else if (in.pixelFormat == juce::Image::RGB)
            {
                target[iR] = source[juce::PixelRGB::indexR];
                target[iG] = source[juce::PixelRGB::indexG];
                target[iB] = source[juce::PixelRGB::indexB];
                target[iA] = 255;
            }
            else
            {
                out.setPixelColour (j, i, in.getPixelColour (col, row));
            }
        }
    }
    return result;
}

void overCell (const juce::Image& src, juce::Point<int> srcPos, juce::Image& dst, juce::Point<int> dstPos, int w, int h)
{
    if (w <= 0 || h <= 0 || !src.isValid() || !dst.isValid())
        return;

    const BitmapData in (src, BitmapData::readOnly);
    BitmapData out (dst, BitmapData::readWrite);
    if (in.pixelStride != 4 || out.pixelStride != 4)
        return;

    for (int i = 0; i < h; ++i)
    {
        for (int k = 0; k < w; ++k)
        {
            const int sx = srcPos.x + k, sy = srcPos.y + i, dx = dstPos.x + k, dy = dstPos.y + i;
            if (!inside (in, sx, sy) || !inside (out, dx, dy))
                continue;

            const auto* s = in.getPixelPointer (sx, sy);
            const int sa = s[iA];
            if (sa == 0)
                continue;

            auto* d = out.getPixelPointer (dx, dy);
            // Source-over on each channel, alpha included; 127 rounds the division to nearest.
            // With d 200, sa 128 and s 100: 25527 / 255 = 100, plus 100 is 200.
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = juce::uint8 (std::min (255, (d[ch] * (255 - sa) + 127) / 255 + s[ch]));
        }
    }
}

// The mask's level, decoded to linear light, scales the glow added to each covered pixel. Alpha
// stays as it was and fully transparent pixels are skipped, so the light keeps to the sprite's
// shape.
void addLight (const Curve& curve, const juce::Image& mask, juce::Point<int> maskPos, juce::Image& dst,
               juce::Point<int> dstPos, int w, int h, Glow glow)
{
    if (glow.strength <= 0.0f || !mask.isValid() || !dst.isValid())
        return;

    const BitmapData in (mask, BitmapData::readOnly);
    BitmapData out (dst, BitmapData::readWrite);
    if (out.pixelStride != 4 || in.pixelStride < 3)
        return;

    const auto& toLinear = curve.toLinear;
    const int glowRgb[3] = {glow.colour.getRed(), glow.colour.getGreen(), glow.colour.getBlue()};
    const float white = juce::jlimit (0.0f, 1.0f, glow.white);
    float light[3];
    for (int c = 0; c < 3; ++c)
        light[c] = glow.strength * (white + (1.0f - white) * toLinear[size_t (glowRgb[c])]);

    // Saturation and channel ratios as in HSV: a glow of 200, 100, 50 has sat 0.75 and ratios 1,
    // 0.5 and 0.25.
    const int maxRgb = std::max ({glowRgb[0], glowRgb[1], glowRgb[2]});
    const int minRgb = std::min ({glowRgb[0], glowRgb[1], glowRgb[2]});
    const float sat = maxRgb == 0 ? 1.0f : 1.0f - float (minRgb) / float (maxRgb);
    float ratio[3];
    for (int c = 0; c < 3; ++c)
        ratio[c] = maxRgb == 0 ? 0.0f : float (glowRgb[c]) / float (maxRgb);
    // The least saturation a lit pixel is pulled to: with sat 0.75 and keep 0.4 it is 0.6 * 0.75 =
    // 0.45. A keep of 1 skips the whole step.
    const float floor = (1.0f - juce::jlimit (0.0f, 1.0f, glow.keep)) * sat;
    const bool restoreSaturation = glow.keep < 1.0f;

    for (int i = 0; i < h; ++i)
    {
        for (int k = 0; k < w; ++k)
        {
            const int mx = maskPos.x + k, my = maskPos.y + i, dx = dstPos.x + k, dy = dstPos.y + i;
            if (!inside (in, mx, my) || !inside (out, dx, dy))
                continue;

            const int level = in.getPixelPointer (mx, my)[0];
            auto* d = out.getPixelPointer (dx, dy);
            const int a = d[iA];
            if (level == 0 || a == 0)
                continue;

            const float e = toLinear[size_t (level)];
            int before[3], lit[3];
            for (int c = 0; c < 3; ++c)
            {
                const int stored = d[rgbIndex[c]];
                // A stored 64 at alpha 128 is a colour of 127; the tables hold only for colours
                // without alpha.
                before[c] = a == 255 ? stored : std::min (255, stored * 255 / a);
                const float v = (e * light[c] + toLinear[size_t (before[c])]) * float (Curve::srgbSteps - 1) + 0.5f;
                lit[c] = curve.toSrgb[size_t (Curve::srgbIndex (v))];
            }

            if (restoreSaturation)
            {
                const float peak = std::max (
                    {toLinear[size_t (before[0])], toLinear[size_t (before[1])], toLinear[size_t (before[2])]});
                const float es = e * glow.strength;
                // The weight reaches 1 once the added light matches the pixel's own peak; at a
                // third of the peak it is 0.5, so faintly lit pixels mostly keep their colour.
                const float e2 = juce::jlimit (0.0f, 1.0f, 2.0f * es / (es + peak + 1e-6f));
                const float value = float (std::max ({lit[0], lit[1], lit[2]})) / 255.0f;
                if (e2 > 0.0f && sat > 0.0f && value > 0.0f)
                {
                    const float s = 1.0f - float (std::min ({lit[0], lit[1], lit[2]})) / 255.0f / value;
                    // With sat 0.75, floor 0.45 and s 0.3, kept is 0.45 / 0.75 = 0.6.
                    const float kept = std::min (sat, std::max (floor, s)) / sat;
                    for (int c = 0; c < 3; ++c)
                    {
                        // The strongest channel has ratio 1 and keeps the full value; at ratio
                        // 0.25, kept 0.6 and value 1 the target is 0.55 * 255 = 140.25.
                        const float target = (1.0f - kept * (1.0f - ratio[c])) * 255.0f * value;
                        const float mixed = (target - float (lit[c])) * e2 + float (lit[c]);
                        lit[c] = juce::jlimit (0, 255, int (std::nearbyint (mixed)));
                    }
                }
            }

            for (int c = 0; c < 3; ++c)
                d[rgbIndex[c]] = juce::uint8 (a == 255 ? lit[c] : lit[c] * a / 255);
        }
    }
}
} // namespace tamsic::family::art
