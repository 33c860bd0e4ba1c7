/*
 * Filters the dry signal into the band or the voice around it, run by run: startRun moves both
 * edges once, then band or voice plays each channel with those same coefficients.
 */
#include "core/ListenFilters.h"

#include <algorithm>

namespace wispel::engine
{
void ListenFilters::prepare (double sampleRate) noexcept
{
    lo.prepare (sampleRate);
    hi.prepare (sampleRate);
    channels = {};
}

void ListenFilters::reset() noexcept
{
    channels = {};
    lo.reset();
    hi.reset();
}

void ListenFilters::setCutoffs (float loHz, float hiHz) noexcept
{
    lo.setTarget (loHz);
    hi.setTarget (hiHz);
}

void ListenFilters::startRun (int count) noexcept
{
    runLength = std::min (count, maxRun);
    // The order low, high is what play relies on when it hands out edges[0] and edges[1].
    startEdgeRuns (runs, {&lo, &hi}, runLength);
}

template <typename Sample>
void ListenFilters::play (int channel, const float* fade, float* out, Sample&& sample) noexcept
{
    auto& c = channels[(size_t)channel];
    runs.play (
        [&] (auto edgesAt)
        {
            for (int i = 0; i < runLength; ++i)
            {
                const auto edges = edgesAt (i);
                // The fade scales the filter's output, not its input, so the filter states keep
                // following the dry signal even at fade 0.
                out[i] = fade[i] * sample (c, i, edges[0], edges[1]);
            }
        });
}

void ListenFilters::band (int channel, const float* dry, const float* fade, float* out) noexcept
{
    play (channel, fade, out,
          [dry] (Channel& c, int i, const Edge& l, const Edge& h)
          { return c.lowHi.lowPass (c.highLo.highPass (dry[i], l), h); });
}

void ListenFilters::voice (int channel, const float* dry, const float* fade, float* out) noexcept
{
    // Both halves take the same dry sample side by side, on states separate from those band uses.
    play (channel, fade, out,
          [dry] (Channel& c, int i, const Edge& l, const Edge& h)
          { return c.lowLo.lowPass (dry[i], l) + c.highHi.highPass (dry[i], h); });
}
} // namespace wispel::engine
