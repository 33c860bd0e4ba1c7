/*
 * Checks image scaling from its parts up: the table of filter weights for each output pixel, the
 * division of rows among threads, and the resampling that relies on both. The weights are compared
 * with known Lanczos values, and the slices are checked to cover the rows without gap or overlap.
 * The resampling tests then hold the rules that callers build on: bytes are exact at scale 1,
 * edges repeat, nothing outside the area is written, and colour stays within alpha. The last test
 * shows that cutting the work up does not change a single byte.
 */
#include "ArtTestSupport.h"

#include "art/ParallelSlices.h"
#include "art/Resample.h"
#include "art/Taps.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tamsic::family::art;

namespace
{
// The stored premultiplied value, so a comparison is not blurred by converting to an
// unpremultiplied colour.
juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
    return reinterpret_cast<const juce::PixelARGB*> (d.getPixelPointer (x, y))->getNativeARGB();
}
} // namespace

TEST (Taps, CountGrowsWithShrinkingAndEveryPixelsWeightsSumToOne)
{
    // The counts agree with 2 * ceil(3 * shrink) + 1, where enlarging counts as a shrink of 1:
    // halving gives 2 * 6 + 1 = 13, and 3.6 gives 2 * ceil(10.8) + 1 = 23.
    struct Case
    {
        double scale;
        int count;
    };
    for (const auto& c : {Case{2.0, 7}, Case{1.0, 7}, Case{0.5, 13}, Case{1.0 / 3.6, 23}})
    {
        // Starts at a negative output pixel, since an area may begin before the origin.
        const Taps taps (-3, 40, c.scale);
        ASSERT_EQ (taps.count, c.count) << c.scale;
        ASSERT_EQ (taps.weights.size(), size_t (40 * c.count));
        for (size_t i = 0; i < 40; ++i)
        {
            // The weights of all output pixels lie in one flat array, count of them for each
            // pixel.
            const auto* w = taps.weights.data() + i * size_t (c.count);
            // Weights that did not sum to one would brighten or darken flat areas.
            EXPECT_NEAR (std::accumulate (w, w + c.count, 0.0), 1.0, 1e-6) << c.scale << " pixel " << i;
        }
    }
}

TEST (Taps, WeightsFollowTheNormalisedLanczosKernelAtKnownPoints)
{
    struct Case
    {
        double scale;
        int start;
        int first;
        std::vector<float> weights;
    };
    const Case cases[] = {
        // Enlarging by 2, output pixel 1 sits at source 0.25: taps at t = -2.25 ... 3.75.
        {2.0, 1, -2, {0.0301123f, -0.1332746f, 0.8927708f, 0.2710106f, -0.0679973f, 0.0073783f, 0.0f}},
        // Halving widens the kernel to six source pixels each side, symmetric about source 0.5.
        {0.5,
         0,
         -5,
         {0.0036891f, 0.0150561f, -0.0339986f, -0.0666373f, 0.1355053f, 0.4463854f, 0.4463854f, 0.1355053f, -0.0666373f,
          -0.0339986f, 0.0150561f, 0.0036891f, 0.0f}},
        // At scale 1 every output pixel is its own source pixel.
        {1.0, 5, 2, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        const Taps taps (c.start, 1, c.scale);
        // Output pixel i sits at source (i + 0.5) / scale - 0.5, and the first tap is the first
        // whole pixel within the kernel's reach: 0.25 - 3 = -2.75 gives -2, 0.5 - 6 = -5.5 gives
        // -5, and 5 - 3 gives 2. The count is fixed for a scale, so a last tap beyond the reach
        // gets weight 0.
        EXPECT_EQ (taps.first[0], c.first) << c.scale;
        for (size_t j = 0; j < c.weights.size(); ++j)
            EXPECT_NEAR (taps.weights[j], c.weights[j], 2e-7) << c.scale << " tap " << j;
    }
}

TEST (ParallelSlices, SplitsOnlyLargeWorkWithEnoughRowsIntoAtMostEightSlices)
{
    struct Case
    {
        int rows;
        double work;
        unsigned hardware;
        size_t slices;
    };
    // The cases agree with one slice fewer than there are hardware threads, at most eight, and at
    // least four rows for each: 32 rows make eight slices but 31 make one, while 10 rows are
    // enough for the two slices of three threads. Work below 4 million stays whole, an unknown
    // thread count of 0 counts as one slice, and no rows give no slices.
    const Case cases[] = {
        {1000, 3999999.0, 16, 1}, {1000, 4000000.0, 16, 8}, {31, 4.0e9, 16, 1},  {32, 4.0e9, 16, 8},
        {1000, 4.0e9, 1, 1},      {1000, 4.0e9, 0, 1},      {1000, 4.0e9, 2, 1}, {1000, 4.0e9, 4, 3},
        {10, 4.0e9, 3, 2},        {0, 4.0e9, 16, 0},
    };
    for (const auto& c : cases)
    {
        const auto ranges = sliceRanges (c.rows, c.work, c.hardware);
        ASSERT_EQ (ranges.size(), c.slices) << c.rows << " rows, work " << c.work << ", " << c.hardware << " threads";
        // Each range must start where the previous one ended, and the last must end at the row
        // count, so no row is missed or written twice.
        int next = 0;
        for (const auto& r : ranges)
        {
            EXPECT_EQ (r.getStart(), next);
            EXPECT_GT (r.getLength(), 0);
            next = r.getEnd();
        }
        EXPECT_EQ (next, c.rows);
    }
}

TEST (Resample, ScaleOneCopiesBytesAndRepeatsEdgesBeyondTheSource)
{
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        const auto src = noise (3, 2, 7, format);
        juce::Image dst (format, 6, 5, true, juce::SoftwareImageType());
        // Source space starts one pixel in; destination space two pixels before dst.
        resample (src, {1, 1}, dst, {-2, 0}, {-10, -10, 100, 100}, 1.0, 1.0);

        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ (dst.getPixelAt (x, y),
                           src.getPixelAt (juce::jlimit (0, 2, x - 2 - 1), juce::jlimit (0, 1, y - 1)))
                    << x << ", " << y;
    }
}

TEST (Resample, WritesOnlyInsideTheAreaAndLeavesTheRestAlone)
{
    const auto src = noise (8, 8, 3);
    auto dst = noise (20, 20, 4);
    const auto before = dst.createCopy();
    const juce::Rectangle<int> area (5, 6, 7, 3);
    // Source and destination share an origin, so the area is in destination pixels. The noise
    // beforehand makes a stray write outside it visible.
    resample (src, {}, dst, {}, area, 2.5, 2.5);

    bool changedInside = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool same = dst.getPixelAt (x, y) == before.getPixelAt (x, y);
            if (area.contains (x, y))
                changedInside |= !same;
            else
                EXPECT_TRUE (same) << x << ", " << y;
        }
    EXPECT_TRUE (changedInside);
}

TEST (Resample, RefusesWorkItCannotDoWithoutTouchingTheDestination)
{
    const auto argb = noise (8, 8, 5);
    const auto rgb = noise (8, 8, 5, juce::Image::RGB);
    struct Case
    {
        const char* what;
        juce::Image src;
        juce::Rectangle<int> area;
    };
    // Each case breaks one condition. The destination is 10 x 10 ARGB, so an area starting at (10,
    // 10) lies just past its last pixel.
    const Case cases[] = {
        {"null source", juce::Image(), {0, 0, 10, 10}},
        {"formats differ", rgb, {0, 0, 10, 10}},
        {"area misses the destination", argb, {10, 10, 5, 5}},
        {"empty area", argb, {2, 2, 0, 5}},
    };
    for (const auto& c : cases)
    {
        auto dst = noise (10, 10, 6);
        const auto before = bytesOf (dst);
        resample (c.src, {}, dst, {}, c.area, 1.5, 1.5);
        EXPECT_EQ (bytesOf (dst), before) << c.what;
    }
}

TEST (Resample, ConstantImagesStayConstantWhenEnlargedOrShrunk)
{
    // Compared as stored bytes, where a rounding error of one in any channel shows.
    const auto value = juce::Colour (0x80402010).getPixelARGB(); // premultiplied
    juce::Image src (juce::Image::ARGB, 9, 7, false, juce::SoftwareImageType());
    src.clear (src.getBounds(), juce::Colour (0x80402010));

    struct Case
    {
        double sx, sy;
    };
    // The axes are scaled independently, including one enlarged while the other shrinks and one
    // left at scale 1.
    for (const auto& c : {Case{2.5, 2.5}, Case{1.0 / 3.6, 0.5}, Case{1.7, 0.3}, Case{1.0, 4.0}})
    {
        juce::Image dst (juce::Image::ARGB, 30, 30, true, juce::SoftwareImageType());
        resample (src, {}, dst, {}, dst.getBounds(), c.sx, c.sy);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ (argbAt (dst, x, y), value.getNativeARGB())
                    << c.sx << " x " << c.sy << " at " << x << ", " << y;
    }

    // A single opaque pixel, enlarged, fills the whole area with its value.
    juce::Image dot (juce::Image::ARGB, 1, 1, false, juce::SoftwareImageType());
    dot.setPixelAt (0, 0, juce::Colour (0xff3080c0));
    juce::Image dst (juce::Image::ARGB, 12, 12, true, juce::SoftwareImageType());
    // The kernel reaches beyond the single pixel on both sides, so this holds only because taps
    // outside the source repeat its edge.
    resample (dot, {}, dst, {}, dst.getBounds(), 12.0, 12.0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ (dst.getPixelAt (x, y), juce::Colour (0xff3080c0));
}

TEST (Resample, ColourNeverExceedsAlphaAndTransparencyStaysTransparent)
{
    // The Lanczos kernel has negative weights, so on noise it overshoots and can push a colour
    // above its alpha; such a byte is not a valid premultiplied value and has to be limited.
    const auto src = noise (40, 30, 11);
    for (const double scale : {3.1, 0.37})
    {
        juce::Image dst (juce::Image::ARGB, 60, 50, true, juce::SoftwareImageType());
        resample (src, {}, dst, {}, dst.getBounds(), scale, scale);
        const juce::Image::BitmapData d (dst, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
            {
                const auto* p = d.getPixelPointer (x, y);
                const auto a = p[juce::PixelARGB::indexA];
                ASSERT_LE (p[juce::PixelARGB::indexR], a);
                ASSERT_LE (p[juce::PixelARGB::indexG], a);
                ASSERT_LE (p[juce::PixelARGB::indexB], a);
            }
    }

    juce::Image clear (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
    // The destination starts as noise, so the zeros prove that transparent pixels are written and
    // not skipped.
    auto dst = noise (40, 40, 12);
    resample (clear, {}, dst, {}, dst.getBounds(), 2.5, 2.5);
    for (const auto b : bytesOf (dst))
        ASSERT_EQ (b, 0);
}

TEST (Resample, ThreadedResultIsByteIdenticalToTheSameAreaDoneBandByBand)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        double sx, sy;
    };
    for (const auto& c : {Case{juce::Image::ARGB, 2.2, 2.2}, Case{juce::Image::RGB, 0.55, 0.45},
                          Case{juce::Image::ARGB, 1.0 / 3.6, 1.0 / 3.6}})
    {
        const auto src = noise (800, 600, 21, c.format);
        const juce::Rectangle<int> area (13, 7, int (800 * c.sx) - 20, int (600 * c.sy) - 9);
        // The whole area must be big enough to be cut into slices, or this would prove nothing.
        ASSERT_GT (sliceRanges (area.getHeight(), 4.0e6, std::thread::hardware_concurrency()).size(), 1u);

        juce::Image whole (c.format, area.getRight() + 3, area.getBottom() + 3, true, juce::SoftwareImageType());
        auto bands = whole.createCopy();
        resample (src, {-4, 2}, whole, {}, area, c.sx, c.sy);
        // Bands of five rows, the last one cut to the area. The origins stay the same for each
        // call, so a row gets the same weights in its band as in the whole image.
        for (int y = area.getY(); y < area.getBottom(); y += 5)
            resample (src, {-4, 2}, bands, {}, area.withTop (y).withHeight (5).getIntersection (area), c.sx, c.sy);

        EXPECT_TRUE (bytesOf (whole) == bytesOf (bands)) << c.sx << " x " << c.sy;
    }
}
