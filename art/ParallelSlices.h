#pragma once

#include <juce_core/juce_core.h>

#include <system_error>
#include <thread>
#include <vector>

namespace tamsic::family::art
{
// How parallelSlices cuts [0, rows): one range per thread, the first for the calling thread.
// A single range unless the work reaches 4,000,000 and every thread gets at least 4 rows; at most
// 8 ranges, one fewer than the hardware threads so the caller's neighbours keep a core.
std::vector<juce::Range<int>> sliceRanges (int rows, double work, unsigned hardwareThreads);

// Runs fn (begin, end) over [0, rows), split into row slices on short-lived threads when the
// work is large. The calling thread takes the first slice; all threads are joined on return.
template <typename F>
void parallelSlices (int rows, double work, F& fn)
{
    const auto ranges = sliceRanges (rows, work, std::thread::hardware_concurrency());

    struct Joined
    {
        ~Joined()
        {
            for (auto& t : threads)
                t.join();
        }
        std::vector<std::thread> threads;
    } helpers;

    helpers.threads.reserve (ranges.size());
    for (size_t k = 1; k < ranges.size(); ++k)
    {
        try
        {
            helpers.threads.emplace_back ([&fn, r = ranges[k]] { fn (r.getStart(), r.getEnd()); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the caller does this slice too.
            fn (ranges[k].getStart(), ranges[k].getEnd());
        }
    }

    if (!ranges.empty())
        fn (ranges.front().getStart(), ranges.front().getEnd());
}
} // namespace tamsic::family::art
