/*
 * Decides how many row slices a job is worth and cuts them contiguous and in order, by arithmetic
 * alone.
 */
#include "art/ParallelSlices.h"

namespace tamsic::family::art
{
std::vector<juce::Range<int>> sliceRanges (int rows, double work, unsigned hardwareThreads)
{
    constexpr double threadedWork = 4000000.0;
    constexpr int minRowsPerSlice = 4;
    constexpr int maxSlices = 8;

    if (rows <= 0)
        return {};

    const int threads = hardwareThreads < 2 ? 1 : std::min (int (hardwareThreads) - 1, maxSlices);
    if (work < threadedWork || rows < minRowsPerSlice * threads)
        return {{0, rows}};

    // Rounding up leaves the last slice short: 100 rows on 7 threads give six slices of 15 and one
    // of 10.
    const int slice = (rows + threads - 1) / threads;
    std::vector<juce::Range<int>> ranges;
    for (int k = 0; k < threads; ++k)
    {
        const auto begin = k * slice;
        const auto end = std::min ((k + 1) * slice, rows);
        if (begin < end)
            ranges.push_back ({begin, end});
    }
    return ranges;
}
} // namespace tamsic::family::art
