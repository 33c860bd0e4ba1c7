/*
 * Records which plot columns a frame's line segments touch, then compares two such records to find
 * the areas to repaint. Segments are added first, each widening the rows of the columns it spans
 * and altering their prints. The comparison walks the columns from left to right, gathers the
 * changed ones into rectangles and joins these until few remain.
 */
#include "analyzer/ColumnCover.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace wispel::ui
{
namespace
{
    // Every area costs the window system a blit and every drawing call a clip: a few large areas
    // paint faster than many tight ones.
    constexpr size_t maxAreas = 4;
    // Two areas become one while their union adds at most this share to their own area.
    constexpr float mergeWaste = 0.25f;

    // Works on the bit pattern, so the slightest change of a coordinate counts. Multiplying after
    // the xor makes the order count too: the same segments added in another order give another
    // print.
    juce::uint64 mix (juce::uint64 print, float v) noexcept
    {
        juce::uint32 bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        return (print ^ bits) * 0x100000001b3ull;
    }

    float area (const juce::Rectangle<float>& r) noexcept
    {
        return r.getWidth() * r.getHeight();
    }
} // namespace

// At least one column and a width of 1 keep the divisions by both defined for an empty plot.
ColumnCover::ColumnCover (int numColumns, float plotWidth)
    : columns ((size_t)std::max (1, numColumns)), width (std::max (plotWidth, 1.0f))
{
}

void ColumnCover::addPath (const juce::Path& path)
{
    juce::PathFlatteningIterator it (path);
    while (it.next())
        addSegment ({it.x1, it.y1}, {it.x2, it.y2});
}

void ColumnCover::addSegment (juce::Point<float> a, juce::Point<float> b)
{
    const auto n = (int)columns.size();
    const auto u0 = std::min (a.x, b.x) / width * (float)n, u1 = std::max (a.x, b.x) / width * (float)n;
    // A segment from one column edge to the next belongs to that column alone, despite rounding.
    auto first = (int)std::floor (u0 + 1.0e-3f);
    // With 10 columns over a width of 100, x from 20 to 30 gives column 2 alone, and 20 to 35
    // gives 2 and 3. A vertical segment at 20 would end at column 1, before its first; the limit
    // below lifts it to 2.
    auto last = (int)std::ceil (u1 - 1.0e-3f) - 1;
    first = juce::jlimit (0, n - 1, first);
    last = juce::jlimit (first, n - 1, last);

    // A column takes the rows of the whole segment, including those reached in other columns, so
    // the area can be too tall but not too short.
    const auto top = std::min (a.y, b.y), bottom = std::max (a.y, b.y);
    for (auto c = first; c <= last; ++c)
    {
        auto& column = columns[(size_t)c];
        if (column.top > column.bottom)
        {
            column.top = top;
            column.bottom = bottom;
        }
        else
        {
            column.top = std::min (column.top, top);
            column.bottom = std::max (column.bottom, bottom);
        }
        for (const auto v : {a.x, a.y, b.x, b.y})
            column.print = mix (column.print, v);
    }
}

bool ColumnCover::isLike (const ColumnCover& other) const noexcept
{
    return columns.size() == other.columns.size() && width == other.width;
}

std::vector<juce::Rectangle<int>> ColumnCover::changedAreas (const ColumnCover& before, const ColumnCover& after,
                                                             float reach)
{
    // The loop indexes both covers by the count of the second, so their column counts must agree.
    jassert (before.isLike (after));
    std::vector<juce::Rectangle<float>> areas;

    for (size_t c = 0; c < after.columns.size(); ++c)
    {
        const auto& was = before.columns[c];
        const auto& now = after.columns[c];
        const auto wasDrawn = was.top <= was.bottom, nowDrawn = now.top <= now.bottom;
        if (wasDrawn == nowDrawn &&
            (!nowDrawn || (was.print == now.print && was.top == now.top && was.bottom == now.bottom)))
            continue;

        auto top = nowDrawn ? now.top : was.top, bottom = nowDrawn ? now.bottom : was.bottom;
        if (wasDrawn && nowDrawn)
        {
            top = std::min (top, was.top);
            bottom = std::max (bottom, was.bottom);
        }

        const auto left = after.columnLeft ((int)c), right = after.columnLeft ((int)c + 1);
        const auto column = juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).expanded (reach);

        if (!areas.empty())
        {
            const auto joined = areas.back().getUnion (column);
            // Two 10 by 10 neighbours join, 200 against a limit of 250. A 10 by 10 beside a 10 by
            // 30 stays apart, 600 against 500.
            if (area (joined) <= (1.0f + mergeWaste) * (area (areas.back()) + area (column)))
            {
                areas.back() = joined;
                continue;
            }
        }
        areas.push_back (column);
    }

    // Too many areas: join the neighbours whose union adds least, until few enough are left.
    while (areas.size() > maxAreas)
    {
        size_t best = 0;
        auto bestAdded = std::numeric_limits<float>::max();
        for (size_t i = 0; i + 1 < areas.size(); ++i)
        {
            // Negative where the two overlap, as their shared part is subtracted twice.
            const auto added = area (areas[i].getUnion (areas[i + 1])) - area (areas[i]) - area (areas[i + 1]);
            if (added < bestAdded)
            {
                bestAdded = added;
                best = i;
            }
        }
        areas[best] = areas[best].getUnion (areas[best + 1]);
        areas.erase (areas.begin() + (std::ptrdiff_t)best + 1);
    }

    std::vector<juce::Rectangle<int>> result;
    result.reserve (areas.size());
    // Rounds outward, so a partly covered pixel is repainted too.
    for (const auto& a : areas)
        result.push_back (a.getSmallestIntegerContainer());
    return result;
}
} // namespace wispel::ui
