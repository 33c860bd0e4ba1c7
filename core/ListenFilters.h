#pragma once

#include "core/CoefficientRuns.h"
#include "core/CutoffGlide.h"
#include "core/LinkwitzRiley.h"

#include <array>

namespace wispel::engine
{
// The filters the listen modes play the dry signal through, for two channels: the band (high-pass
// at the low edge, then low-pass at the high edge) and the voice around it (low-pass at the low
// edge plus high-pass at the high edge), each of JUCE's Linkwitz-Riley filters in its very
// arithmetic, so while the edges hold still the output is theirs bit for bit. A moved edge glides
// to its new cutoff, both channels alike. Audio thread only; allocates nothing.
class ListenFilters
{
public:
    static constexpr int maxRun = 64;
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate) noexcept;
    // Clears every state; the edges take their cutoffs at once.
    void reset() noexcept;
    void setCutoffs (float loHz, float hiHz) noexcept;

    // Moves the edges on by a run of at most maxRun samples, which band or voice then plays for
    // each channel.
    void startRun (int count) noexcept;
    // out = fade × the run's filtered dry signal of one channel.
    void band (int channel, const float* dry, const float* fade, float* out) noexcept;
    void voice (int channel, const float* dry, const float* fade, float* out) noexcept;

private:
    using Filter = LinkwitzRiley<float>;
    using Edge = Filter::Edge;

    // A low-pass or high-pass of two sections.
    struct Pair
    {
        Filter::State first{}, second{};

        float lowPass (float x, const Edge& e) noexcept
        {
            return Filter::section (Filter::section (x, first, e).low, second, e).low;
        }
        float highPass (float x, const Edge& e) noexcept
        {
            return Filter::section (Filter::section (x, first, e).high, second, e).high;
        }
    };

    // Per channel: low-pass and high-pass at the low edge, then at the high edge.
    struct Channel
    {
        Pair lowLo, highLo, lowHi, highHi;
    };

    template <typename Sample>
    void play (int channel, const float* fade, float* out, Sample&& sample) noexcept;

    CutoffGlide lo, hi;
    std::array<Channel, maxChannels> channels{};
    // The run's coefficients at the low and the high edge.
    EdgeRuns<2, maxRun> runs;
    int runLength = 0;
};
} // namespace wispel::engine
