/*
 * Scales an image in two one-dimensional passes, horizontal then vertical, staying in floats until
 * the result is rounded. resample() clips the area, copies pixels directly at scale 1, and
 * otherwise builds one weight table per axis; Columns turns the horizontal one into ready source
 * offsets. Rows, run through parallelSlices, then filters the source rows an output row needs,
 * adds them up with the vertical weights and writes the clamped sum. The slices share the tables
 * read-only, while each call of Rows has its own buffers.
 */
#include "art/Resample.h"

#include "art/ParallelSlices.h"
#include "art/Taps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <climits>

namespace tamsic::family::art
{
namespace
{
    using BitmapData = juce::Image::BitmapData;

    // Both source coordinates are clamped, so pixels of `c` beyond the source repeat its edge:
    // with srcPos.x 10 and a source 4 pixels wide, x = 8 reads column 0 and x = 15 reads column 3.
    // The target is not clamped, so `c` must already lie inside the destination.
    void copyUnscaled (const BitmapData& in, juce::Point<int> srcPos, BitmapData& out, juce::Point<int> dstPos,
                       juce::Rectangle<int> c)
    {
        const auto stride = size_t (in.pixelStride);
        for (int y = c.getY(); y < c.getBottom(); ++y)
        {
            const auto row = juce::jlimit (0, in.height - 1, y - srcPos.y);
            for (int x = c.getX(); x < c.getRight(); ++x)
            {
                const auto col = juce::jlimit (0, in.width - 1, x - srcPos.x);
                std::memcpy (out.getPixelPointer (x - dstPos.x, y - dstPos.y), in.getPixelPointer (col, row), stride);
            }
        }
    }

    // The horizontal pass, shared read-only by every slice: per output column where in a source row
    // (in floats) the pixels of its taps start, and the range of taps that carry weight.
    struct Columns
    {
        Columns (const Taps& taps, int srcX, int srcW, int stride) : taps (taps)
        {
            const auto outputs = taps.first.size();
            const auto n = size_t (taps.count);
            source.resize (outputs * n);
            // begin == end == count is an empty range: a column whose weights are all 0 runs no
            // taps and comes out as 0.
            begin.assign (outputs, taps.count);
            end.assign (outputs, taps.count);

            bool any = false;
            for (size_t o = 0; o < outputs; ++o)
            {
                for (size_t j = 0; j < n; ++j)
                {
                    // Clamped here once, so the filter loop needs no bounds test. With stride 4
                    // and srcX 0, a first tap at -2 gives columns 0, 0, 0, 1 and offsets 0, 0, 0,
                    // 4.
                    const auto col = juce::jlimit (0, srcW - 1, taps.first[o] + int (j) - srcX);
                    source[o * n + j] = col * stride;
                    if (taps.weights[o * n + j] == 0.0f)
                        continue;
                    if (begin[o] == taps.count)
                        begin[o] = int (j);
                    end[o] = int (j) + 1;
                    // The span of source columns that carry weight anywhere; filterRow converts
                    // only these bytes to floats.
                    lowest = any ? std::min (lowest, col) : col;
                    highest = any ? std::max (highest, col) : col;
                    any = true;
                }
            }
        }

        // Held by reference, so the Taps must outlive this object and every slice that uses it.
        const Taps& taps;
        std::vector<int> source;
        std::vector<int> begin, end;
        int lowest = 0, highest = 0;
    };

    class Rows
    {
    public:
        Rows (const BitmapData& in, juce::Point<int> srcPos, BitmapData& out, juce::Point<int> dstPos,
              juce::Rectangle<int> c, const Columns& columns, const Taps& vertical)
            : in (in), srcPos (srcPos), out (out), dstPos (dstPos), c (c), columns (columns), vertical (vertical)
        {
        }

        // `begin` and `end` count rows from the top of `c`, as the vertical table does, not rows
        // of the image. The method is const and its buffers are local, so slices can share one
        // Rows object.
        void operator() (int begin, int end) const
        {
            const int stride = in.pixelStride;
            const auto rowFloats = size_t (stride * c.getWidth());
            const auto nV = vertical.count;

            // Each slice owns its buffers; the ring keeps the last nV filtered source rows.
            std::vector<float> source (size_t (stride * in.width + 4));
            std::vector<float> ring (size_t (nV) * rowFloats);
            // INT_MIN marks a slot as empty, a value no source row reaches.
            std::vector<int> tags (size_t (nV), INT_MIN);
            std::vector<float> sum (rowFloats);

            for (int r = begin; r < end; ++r)
            {
                std::fill (sum.begin(), sum.end(), 0.0f);

                for (int j = 0; j < nV; ++j)
                {
                    const float w = vertical.weights[size_t (r) * size_t (nV) + size_t (j)];
                    if (w == 0.0f)
                        continue;

                    // y stays unclamped, so taps above or below the source have tags of their own;
                    // filterRow clamps it when reading, which repeats the edge row.
                    const int y = vertical.first[size_t (r)] + j;
                    // The double modulo keeps the slot non-negative: with nV = 6, y = -1 lands in
                    // slot 5 and y = 6 in slot 0. The nV consecutive taps of one output row thus
                    // never share a slot.
                    const auto slot = size_t (((y % nV) + nV) % nV);
                    float* filtered = ring.data() + slot * rowFloats;
                    // Neighbouring output rows mostly need the same source rows, so a row is
                    // filtered only when its slot holds another one.
                    if (tags[slot] != y)
                    {
                        filterRow (y, source, filtered);
                        tags[slot] = y;
                    }

                    juce::FloatVectorOperations::addWithMultiply (sum.data(), filtered, w, int (rowFloats));
                }

                writeRow (c.getY() + r - dstPos.y, sum);
            }
        }

    private:
        void filterRow (int y, std::vector<float>& source, float* filtered) const
        {
            const int stride = in.pixelStride;
            const auto* line = in.getLinePointer (juce::jlimit (0, in.height - 1, y - srcPos.y));
            for (int i = columns.lowest * stride; i < (columns.highest + 1) * stride; ++i)
                source[size_t (i)] = line[i];

            const auto n = size_t (columns.taps.count);
            for (size_t o = 0; o < columns.taps.first.size(); ++o)
            {
                // The channels' sums run side by side, each over the taps in the same order.
                float acc[4] = {};
                for (auto j = size_t (columns.begin[o]); j < size_t (columns.end[o]); ++j)
                {
                    const auto w = columns.taps.weights[o * n + j];
                    const auto* px = source.data() + columns.source[o * n + j];
                    // Four channels are summed whatever the stride, and the surplus is dropped
                    // below. For the last column of a 1-byte image this reads 3 floats past the
                    // row, which the 4 extra floats in `source` cover.
                    for (int ch = 0; ch < 4; ++ch)
                        acc[ch] += w * px[ch];
                }
                for (int ch = 0; ch < stride; ++ch)
                    filtered[o * size_t (stride) + size_t (ch)] = acc[ch];
            }
        }

        // Lanczos weights can be negative, so sums may overshoot the byte range and must be
        // clamped before the cast.
        void writeRow (int dstRow, const std::vector<float>& sum) const
        {
            const int stride = in.pixelStride;
            auto* line = out.getPixelPointer (c.getX() - dstPos.x, dstRow);
            const auto store = [] (float v) { return juce::uint8 (int (v + 0.5f)); };

            for (int o = 0; o < c.getWidth(); ++o)
            {
                const float* px = sum.data() + o * stride;
                auto* target = line + o * out.pixelStride;
                if (stride == 4)
                {
                    constexpr int a = juce::PixelARGB::indexA;
                    const float alpha = juce::jlimit (0.0f, 255.0f, px[a]);
                    // Colour is limited to the clamped alpha, not to 255, to keep the pixel
                    // validly premultiplied: alpha 100.2 with red 103 stores 100 for both.
                    // Rounding after the clamp cannot lift colour above alpha.
                    for (int ch = 0; ch < 4; ++ch)
                        target[ch] = store (ch == a ? alpha : juce::jlimit (0.0f, alpha, px[ch]));
                }
                else
                {
                    for (int ch = 0; ch < stride; ++ch)
                        target[ch] = store (juce::jlimit (0.0f, 255.0f, px[ch]));
                }
            }
        }

        const BitmapData& in;
        juce::Point<int> srcPos;
        BitmapData& out;
        juce::Point<int> dstPos;
        juce::Rectangle<int> c;
        const Columns& columns;
        const Taps& vertical;
    };
} // namespace

void resample (const juce::Image& src, juce::Point<int> srcPos, juce::Image& dst, juce::Point<int> dstPos,
               juce::Rectangle<int> area, double sx, double sy)
{
    // From here on `c` lies inside dst, which the unchecked writes rely on; a null dst gives an
    // empty `c`.
    const auto c = area.getIntersection ({dstPos.x, dstPos.y, dst.getWidth(), dst.getHeight()});
    if (!src.isValid() || c.isEmpty() || src.getFormat() != dst.getFormat())
        return;

    const BitmapData in (src, BitmapData::readOnly);
    // readWrite, because the pixels of dst outside `c` have to survive.
    BitmapData out (dst, BitmapData::readWrite);
    if (in.pixelStride > 4)
        return;

    // At scale 1 the two spaces differ only by whole pixels, so there is nothing to filter.
    if (sx == 1.0 && sy == 1.0)
    {
        copyUnscaled (in, srcPos, out, dstPos, c);
        return;
    }

    const Taps horizontal (c.getX(), c.getWidth(), sx);
    const Taps vertical (c.getY(), c.getHeight(), sy);
    const Columns columns (horizontal, srcPos.x, in.width, in.pixelStride);

    // Estimates the multiplications: the vertical pass over the output rows plus the horizontal
    // pass over the source rows they draw on. At sy = 0.5, 50 output rows draw on about 100 source
    // rows.
    const double work = double (in.pixelStride) * c.getWidth() *
                        (double (vertical.count) * c.getHeight() + horizontal.count * c.getHeight() / sy);
    Rows rows (in, srcPos, out, dstPos, c, columns, vertical);
    parallelSlices (c.getHeight(), work, rows);
}
} // namespace tamsic::family::art
