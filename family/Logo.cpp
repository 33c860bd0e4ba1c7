/*
 * Decodes the embedded mark and builds a chain of smaller copies by averaging blocks of 2 x 2
 * pixels. get passes the image from logo to of; both keep their result in a function static, so
 * the first call does the work and later ones return the same object.
 */
#include "family/Logo.h"

#include "art/Store.h"

#include <TamsicMarkArt.h>

namespace tamsic
{
namespace detail
{
    const char* const logoPngData = TamsicMarkArt::logo_png;
    const int logoPngDataSize = TamsicMarkArt::logo_pngSize;

    LogoLevels LogoLevels::of (const juce::Image& image)
    {
        LogoLevels levels;
        // An invalid image leaves count at 0, so level 0 exists only when count is above 0.
        if (!image.isValid())
            return levels;

        levels.images[0] = image.convertedToFormat (juce::Image::ARGB);
        levels.count = 1;

        // Sizes halve rounding up: 394 x 96 gives 197 x 48, 99 x 24, 50 x 12, 25 x 6 and 13 x 3,
        // six levels in all.
        while (levels.count < maxLevels && levels.images[(size_t)levels.count - 1].getHeight() >= 4)
        {
            const auto& source = levels.images[(size_t)levels.count - 1];
            const int sw = source.getWidth(), sh = source.getHeight();
            const int w = juce::jmax (1, (sw + 1) / 2), h = juce::jmax (1, (sh + 1) / 2);
            juce::Image half (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            {
                // The inner scope ends both pixel mappings before the new image is stored and
                // becomes the next source.
                const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData out (half, juce::Image::BitmapData::writeOnly);

                // The four bytes of a premultiplied pixel are averaged alike, whatever their order.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        int sum[4] = {};
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                            {
                                const int sx = 2 * x + dx, sy = 2 * y + dy;
                                // Skipped pixels still count in the division by 4, so the last
                                // column made from a 197 pixel wide level has half strength.
                                if (sx >= sw || sy >= sh)
                                    continue;
                                const auto* p = in.getPixelPointer (sx, sy);
                                for (int c = 0; c < 4; ++c)
                                    sum[c] += p[c];
                            }

                        auto* q = out.getPixelPointer (x, y);
                        // Adding 2 rounds to nearest: a sum of 6 gives 2, and the largest sum,
                        // 1020, gives 255.
                        for (int c = 0; c < 4; ++c)
                            q[c] = (juce::uint8) ((sum[c] + 2) / 4);
                    }
            }
            levels.images[(size_t)levels.count++] = half;
        }

        return levels;
    }

    const LogoLevels& LogoLevels::get()
    {
        static const LogoLevels levels = of (logo());
        return levels;
    }
} // namespace detail

const juce::Image& logo()
{
    static const juce::Image image = family::art::Store::decode (detail::logoPngData, (size_t)detail::logoPngDataSize)
                                         .convertedToFormat (juce::Image::ARGB);
    return image;
}

} // namespace tamsic
