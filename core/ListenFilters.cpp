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
    runStill = lo.isStill() && hi.isStill();
    if (runStill)
    {
        loRun[0] = lo.next();
        hiRun[0] = hi.next();
        return;
    }
    lo.fill (loRun.data(), runLength);
    hi.fill (hiRun.data(), runLength);
}

template <typename Sample>
void ListenFilters::play (int channel, const float* fade, float* out, Sample&& sample) noexcept
{
    auto& c = channels[(size_t)channel];
    if (runStill)
    {
        const auto l = loRun[0], h = hiRun[0];
        for (int i = 0; i < runLength; ++i)
            out[i] = fade[i] * sample (c, i, l, h);
        return;
    }
    for (int i = 0; i < runLength; ++i)
        out[i] = fade[i] * sample (c, i, loRun[(size_t)i], hiRun[(size_t)i]);
}

void ListenFilters::band (int channel, const float* dry, const float* fade, float* out) noexcept
{
    play (channel, fade, out,
          [dry] (Channel& c, int i, const Edge& l, const Edge& h)
          { return c.lowHi.lowPass (c.highLo.highPass (dry[i], l), h); });
}

void ListenFilters::voice (int channel, const float* dry, const float* fade, float* out) noexcept
{
    play (channel, fade, out,
          [dry] (Channel& c, int i, const Edge& l, const Edge& h)
          { return c.lowLo.lowPass (dry[i], l) + c.highHi.highPass (dry[i], h); });
}
} // namespace wispel::engine
