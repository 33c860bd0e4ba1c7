/*
 * Checks the pixel routines that compose art: making and copying images, nearest-neighbour
 * stretching, laying one cell over another and adding coloured light through a mask. The expected
 * values are worked out here by separate, slower arithmetic and compared pixel by pixel, on seeded
 * noise where the content does not matter. Comparisons mostly use the stored premultiplied bytes,
 * since going through unpremultiplied colours would hide small differences. Many cells are placed
 * partly outside an image on purpose, so clipping is tested together with the arithmetic.
 */
#include "ArtTestSupport.h"

#include "art/PixelOps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tamsic::family::art;

namespace
{
// A grey light mask as the store decodes one: opaque ARGB with equal colour bytes, a quarter dark.
juce::Image greyMask (int w, int h, int seed)
{
    // A fixed seed gives the same mask on each run, so a failing pixel can be found again.
    juce::Random random (seed);
    // The image is not cleared on creation, which is fine because the loop writes each pixel.
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour::greyLevel (random.nextInt (4) == 0 ? 0.0f : random.nextFloat()));
    return image;
}

// Reads the premultiplied bytes as stored; getPixelAt would unpremultiply them and lose precision
// at low alpha.
juce::PixelARGB pixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (d.getPixelPointer (x, y));
}

// The light of one pixel worked out in double precision from the unpremultiplied colour.
juce::PixelARGB litReference (const Curve& curve, juce::PixelARGB d, int maskLevel, Glow glow)
{
    // Pixels without light, mask or coverage come back bit for bit, without the rounding of a trip
    // through unpremultiplied colour.
    const int a = d.getAlpha();
    if (glow.strength <= 0.0f || maskLevel == 0 || a == 0)
        return d;

    const double glowRgb[3] = {double (glow.colour.getRed()), double (glow.colour.getGreen()),
                               double (glow.colour.getBlue())};
    const int stored[3] = {d.getRed(), d.getGreen(), d.getBlue()};
    // The white share is clamped because one of the glows tested passes -1.
    const double white = std::clamp (double (glow.white), 0.0, 1.0);
    // The mask byte is itself a curve value, so it is made linear before it scales the light.
    const double e = curve.toLinear[size_t (maskLevel)];

    int before[3];
    int lit[3];
    double peak = 0.0;
    for (int c = 0; c < 3; ++c)
    {
        // Undoes the premultiplication with truncation: 32 stored at alpha 128 becomes 32 * 255 /
        // 128 = 63. The limit of 255 covers a stored byte above its alpha.
        before[c] = a == 255 ? stored[c] : std::min (255, stored[c] * 255 / a);
        // The brightest linear channel before lighting, used further down to weigh the light
        // against what was already there.
        peak = std::max (peak, double (curve.toLinear[size_t (before[c])]));
        // A white share of 1 gives all three channels the full strength whatever the glow's
        // colour; a share of 0 leaves each with the glow's own linear value.
        const double light = glow.strength * (white + (1.0 - white) * curve.toLinear[size_t (glowRgb[c])]);
        // The sum indexes a table of 16384 entries that leads back to sRGB bytes. Adding 0.5
        // rounds to the nearest entry, and the clamp makes light past white stop at the last one.
        const auto index =
            std::clamp (int ((e * light + curve.toLinear[size_t (before[c])]) * 16383.0 + 0.5), 0, 16383);
        lit[c] = curve.toSrgb[size_t (index)];
    }

    const double m = std::max ({glowRgb[0], glowRgb[1], glowRgb[2]});
    // HSV saturation of the glow: for ff8020 it is 1 - 32 / 255, about 0.875. Black would divide
    // by zero and is given 1 instead.
    const double sat = m == 0.0 ? 1.0 : 1.0 - std::min ({glowRgb[0], glowRgb[1], glowRgb[2]}) / m;
    // A keep of 1 or more skips this step, leaving purely additive light.
    if (glow.keep < 1.0f)
    {
        const double es = e * glow.strength;
        // How far the pixel is pulled towards the glow's hue. Light as strong as the pixel's peak
        // gives the full 1; light of 0.1 on a peak of 0.3 gives 0.2 / 0.4 = 0.5. The tiny term
        // keeps the division defined when both are zero.
        const double e2 = std::clamp (2.0 * es / (es + peak + 1e-6), 0.0, 1.0);
        const double v = std::max ({lit[0], lit[1], lit[2]}) / 255.0;
        if (e2 > 0.0 && sat > 0.0 && v > 0.0)
        {
            // The least saturation to end up with: keep 0.25 asks for three quarters of the glow's
            // own.
            const double floor = (1.0 - std::clamp (double (glow.keep), 0.0, 1.0)) * sat;
            const double s = 1.0 - std::min ({lit[0], lit[1], lit[2]}) / 255.0 / v;
            // The share of the glow's saturation to apply. A lit pixel that is already more
            // saturated than the floor keeps its own saturation, up to that of the glow.
            const double k = std::min (sat, std::max (floor, s)) / sat;
            for (int c = 0; c < 3; ++c)
            {
                // The glow's brightest channel has q = 1, so its target is 255 * v whatever k is:
                // hue and saturation move while the brightest value is retained.
                const double q = m == 0.0 ? 0.0 : glowRgb[c] / m;
                const double target = (1.0 - k * (1.0 - q)) * 255.0 * v;
                lit[c] = std::clamp (int (std::nearbyint ((target - lit[c]) * e2 + lit[c])), 0, 255);
            }
        }
    }

    // Premultiplies again, truncating as before; an opaque pixel needs neither conversion.
    for (auto& c : lit)
        c = a == 255 ? c : c * a / 255;
    juce::PixelARGB result;
    result.setARGB (juce::uint8 (a), juce::uint8 (lit[0]), juce::uint8 (lit[1]), juce::uint8 (lit[2]));
    return result;
}
} // namespace

TEST (PixelOps, SoftwareImageIsClearedAndAtLeastOnePixel)
{
    // Zero and negative sizes both become one pixel, so callers always get a valid image.
    const auto image = softwareImage (juce::Image::ARGB, 0, -3);
    EXPECT_EQ (image.getWidth(), 1);
    EXPECT_EQ (image.getHeight(), 1);
    EXPECT_EQ (pixel (image, 0, 0).getNativeARGB(), 0u);
    EXPECT_EQ (softwareImage (juce::Image::ARGB, 5, 3).getBounds(), juce::Rectangle<int> (5, 3));
}

TEST (PixelOps, CopyRectMakesOpaqueArgbFromRgbAndRepeatsEdgesPastTheSource)
{
    const auto rgb = noise (4, 3, 1, juce::Image::RGB);
    // Covers columns 2 to 5 and rows -1 to 3 of a 4 x 3 source. Columns 4 and 5 repeat column 3,
    // row -1 repeats row 0 and row 3 repeats row 2.
    const auto copy = copyRect (rgb, {2, -1, 4, 5});
    ASSERT_EQ (copy.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (copy.getBounds(), juce::Rectangle<int> (4, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const auto expected = rgb.getPixelAt (std::min (3, 2 + x), std::clamp (y - 1, 0, 2));
            EXPECT_EQ (copy.getPixelAt (x, y), expected.withAlpha (juce::uint8 (255))) << x << ", " << y;
        }

    const auto argb = noise (4, 3, 2);
    const auto argbCopy = copyRect (argb, {1, 1, 2, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ (pixel (argbCopy, x, y).getNativeARGB(), pixel (argb, x + 1, y + 1).getNativeARGB());

    // An empty width is raised to one pixel, and that pixel stays transparent rather than being
    // copied from the source.
    const auto empty = copyRect (argb, {1, 1, 0, 2});
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (1, 2));
    EXPECT_EQ (pixel (empty, 0, 0).getNativeARGB(), 0u);
}

TEST (PixelOps, StretchNearestTakesThePixelUnderEachOutputPixelsCentre)
{
    for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
    {
        juce::Image src (format, 3, 2, true, juce::SoftwareImageType());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                src.setPixelAt (x, y, juce::Colour ((juce::uint8) (40 * x), (juce::uint8) (100 * y), 7));

        // Enlarged 3 x 2 -> 6 x 5 and reduced to 2 x 1: the centre of output pixel i lies over source
        // pixel floor((i + 0.5) * source / output).
        for (const auto size : {juce::Point<int> (6, 5), juce::Point<int> (2, 1)})
        {
            juce::Image out (format, size.x, size.y, true, juce::SoftwareImageType());
            // Worked in whole numbers below: from 3 to 6 pixels, output 3 reads 7 * 3 / 12 = 1;
            // from 3 to 2, output 1 reads 3 * 3 / 4 = 2.
            stretchNearest (src, out);
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    EXPECT_EQ (out.getPixelAt (x, y),
                               src.getPixelAt ((2 * x + 1) * 3 / (2 * size.x), (2 * y + 1) * 2 / (2 * size.y)))
                        << size.toString() << " at " << x << ", " << y;
        }
    }

    // Another pixel format is left alone.
    juce::Image src (juce::Image::RGB, 2, 2, false, juce::SoftwareImageType());
    // White in the source would show at once if anything were copied into the transparent
    // destination.
    src.clear (src.getBounds(), juce::Colours::white);
    juce::Image other (juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
    stretchNearest (src, other);
    EXPECT_EQ (other.getPixelAt (1, 1), juce::Colour (0x00000000));
}

TEST (PixelOps, OverCellBlendsPremultipliedBytesAndSkipsPixelsOutsideEitherImage)
{
    const auto src = noise (6, 5, 3);
    const auto original = noise (7, 6, 4);
    auto dst = original.createCopy();
    // The cell hangs off the destination's left and the source's bottom.
    const juce::Point<int> srcPos (1, 2), dstPos (-2, 1);
    // Of the 5 x 5 cell only destination columns 0 to 2 and rows 1 to 3 are left: two columns fall
    // off the left edge, and the source ends after its third row of the cell.
    overCell (src, srcPos, dst, dstPos, 5, 5);

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
        {
            const auto d = pixel (original, x, y);
            const int sx = x - dstPos.x + srcPos.x, sy = y - dstPos.y + srcPos.y;
            // No lower bound is needed for x, as x + 2 is never negative here.
            const bool inCell = x - dstPos.x < 5 && y - dstPos.y >= 0 && y - dstPos.y < 5 && sx < 6 && sy < 5;
            auto expected = d;
            if (inCell && pixel (src, sx, sy).getAlpha() != 0)
            {
                const auto s = pixel (src, sx, sy);
                // Source over destination with rounding: a byte of 200 under alpha 128 and a
                // source byte of 50 gives (200 * 127 + 127) / 255 + 50 = 150. The source is
                // premultiplied already, so it is added unscaled.
                const auto over = [sa = int (s.getAlpha())] (int dv, int sv)
                { return juce::uint8 (std::min (255, (dv * (255 - sa) + 127) / 255 + sv)); };
                expected.setARGB (over (d.getAlpha(), s.getAlpha()), over (d.getRed(), s.getRed()),
                                  over (d.getGreen(), s.getGreen()), over (d.getBlue(), s.getBlue()));
                // An opaque source must replace the pixel exactly; the rounding term of 127 alone
                // divides to 0, so nothing of the old value leaks in.
                if (s.getAlpha() == 255)
                {
                    EXPECT_EQ (expected.getNativeARGB(), s.getNativeARGB());
                }
            }
            EXPECT_EQ (pixel (dst, x, y).getNativeARGB(), expected.getNativeARGB()) << x << ", " << y;
        }

    auto rgb = noise (7, 6, 5, juce::Image::RGB);
    const auto rgbBefore = rgb.createCopy();
    // The cell lies fully inside both images, so it is the RGB format alone that keeps the
    // destination unchanged.
    overCell (src, {}, rgb, {}, 5, 5);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ (rgb.getPixelAt (x, y), rgbBefore.getPixelAt (x, y));
}

TEST (PixelOps, AddLightMatchesTheLinearLightReferenceAndNeverChangesAlpha)
{
    const Curve curve;
    const Glow glows[] = {
        {juce::Colour (0xffff8020), 1.0f, 0.0f, 1.0f},  // additive only
        {juce::Colour (0xff20a0ff), 0.6f, 0.3f, 0.25f}, // saturation pulled back
        {juce::Colour (0xff40ff40), 2.0f, 1.0f, 0.0f},  // white light, full saturation floor
        {juce::Colour (0xff000000), 1.0f, -1.0f, 0.5f}, // black glow: no hue to restore
        {juce::Colour (0xff808080), 0.8f, 0.2f, 0.1f},  // grey glow: no saturation
    };
    const auto mask = greyMask (9, 8, 6);
    const auto original = noise (10, 9, 7);

    for (const auto& glow : glows)
    {
        auto dst = original.createCopy();
        // Eight rows from row 2 reach one past the nine-row destination, so the last row of the
        // cell must be skipped.
        const juce::Point<int> maskPos (1, 0), dstPos (2, 2);
        addLight (curve, mask, maskPos, dst, dstPos, 8, 8, glow);

        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; ++x)
            {
                const auto before = pixel (original, x, y);
                const auto after = pixel (dst, x, y);
                ASSERT_EQ (after.getAlpha(), before.getAlpha());

                const int mx = x - dstPos.x + maskPos.x, my = y - dstPos.y + maskPos.y;
                const bool inCell = x >= dstPos.x && y >= dstPos.y && mx < 9;
                // The mask is grey, so its red byte stands for the level. Outside the cell the
                // level counts as 0, which demands unchanged bytes.
                const int level = inCell ? pixel (mask, mx, my).getRed() : 0;
                if (level == 0 || before.getAlpha() == 0)
                {
                    EXPECT_EQ (after.getNativeARGB(), before.getNativeARGB()) << x << ", " << y;
                    continue;
                }

                // Float against double arithmetic may land one table entry apart.
                const auto expected = litReference (curve, before, level, glow);
                EXPECT_NEAR (after.getRed(), expected.getRed(), 1) << glow.colour.toString() << " " << x << ", " << y;
                EXPECT_NEAR (after.getGreen(), expected.getGreen(), 1)
                    << glow.colour.toString() << " " << x << ", " << y;
                EXPECT_NEAR (after.getBlue(), expected.getBlue(), 1) << glow.colour.toString() << " " << x << ", " << y;
            }
    }
}

TEST (PixelOps, AddLightWithoutStrengthChangesNothingAndWhiteLightStaysNeutral)
{
    const Curve curve;
    const auto mask = greyMask (6, 6, 8);
    const auto original = noise (6, 6, 9);
    // Zero and negative strength must both leave the bytes exactly as they were; a negative one
    // must not darken.
    for (const float strength : {0.0f, -1.0f})
    {
        auto dst = original.createCopy();
        addLight (curve, mask, {}, dst, {}, 6, 6, {juce::Colours::red, strength, 0.0f, 1.0f});
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ (pixel (dst, x, y).getNativeARGB(), pixel (original, x, y).getNativeARGB());
    }

    juce::Image grey (juce::Image::ARGB, 6, 6, false, juce::SoftwareImageType());
    grey.clear (grey.getBounds(), juce::Colour (0xff404040));
    // A white share of 1 drops the red hue and keep 1 skips the saturation step, so equal channels
    // receive equal light and stay equal.
    addLight (curve, mask, {}, grey, {}, 6, 6, {juce::Colours::red, 0.5f, 1.0f, 1.0f});
    bool brighter = false;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const auto p = pixel (grey, x, y);
            EXPECT_EQ (p.getRed(), p.getGreen());
            EXPECT_EQ (p.getGreen(), p.getBlue());
            // Guards against passing because nothing was lit. Pixels under the dark parts of the
            // mask stay at 0x40, so one brighter pixel is enough.
            brighter |= p.getRed() > 0x40;
        }
    EXPECT_TRUE (brighter);
}

TEST (PixelOps, ALightFarPastWhiteSaturatesInsteadOfWrappingToBlack)
{
    const Curve curve;
    juce::Image mask (juce::Image::ARGB, 2, 1, false, juce::SoftwareImageType());
    mask.clear (mask.getBounds(), juce::Colours::white);
    struct Case
    {
        Glow glow;
        bool white; // false: the glow's hue comes back at full value
    };
    // A sum of 1e7 times 16383 is far beyond the range of an int, so the limit has to be applied
    // before the conversion to a table index. In the first case even the weakest channel, 0x20, is
    // about 0.014 in linear light and still ends far above 1, hence white.
    const Case cases[] = {
        {{juce::Colour (0xffff8020), 1.0e7f, 0.0f, 1.0f}, true}, // additive only
        {{juce::Colour (0xffffffff), 1.0e7f, 1.0f, 0.2f}, true}, // white light
        {{juce::Colour (0xff20a0ff), 1.0e9f, 0.5f, 0.5f}, false},
    };
    for (const auto& c : cases)
    {
        juce::Image dst (juce::Image::ARGB, 2, 1, true, juce::SoftwareImageType());
        dst.setPixelAt (0, 0, juce::Colour (0xff404040));
        dst.setPixelAt (1, 0, juce::Colour (0x80404040));
        addLight (curve, mask, {}, dst, {}, 2, 1, c.glow);

        // Opaque and half transparent: the brightest channel is full (at the pixel's alpha).
        for (int x = 0; x < 2; ++x)
        {
            const auto p = pixel (dst, x, 0);
            // Premultiplied bytes are full when they equal the alpha: 0x80, not 0xff, for the
            // half-transparent pixel.
            const int channels[] = {p.getRed(), p.getGreen(), p.getBlue()};
            EXPECT_EQ (p.getAlpha(), x == 0 ? 0xff : 0x80);
            EXPECT_EQ (*std::max_element (std::begin (channels), std::end (channels)), p.getAlpha())
                << c.glow.colour.toString() << " at " << x;
            // In the remaining case the saturation step lowers the other channels again, so just
            // the brightest is checked.
            if (c.white)
            {
                EXPECT_EQ (*std::min_element (std::begin (channels), std::end (channels)), p.getAlpha())
                    << c.glow.colour.toString() << " at " << x;
            }
        }
    }
}
