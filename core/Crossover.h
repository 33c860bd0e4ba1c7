#pragma once

#include "core/CoefficientRuns.h"
#include "core/CutoffGlide.h"
#include "core/LinkwitzRiley.h"

#include <array>

namespace wispel::engine
{
// One channel's three-band Linkwitz-Riley crossover for the Live path: low = all-pass at the high
// edge of the low-pass at the low edge, mid = high-pass at the low edge, band and high = low-pass
// and high-pass of mid at the high edge. Each filter has the topology and the arithmetic of
// juce::dsp::LinkwitzRileyFilter, so while the edges hold still the output is that of five such
// filters bit for bit; the low-pass and high-pass at one edge see the same input, so they share
// their first section. A moved edge glides to its new cutoff, every section at that edge with it,
// so the bands still sum to an all-pass on the way. Audio thread only; allocates nothing.
class Crossover
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    // An edge that moved glides there from the next sample on; after prepare or reset, it is there
    // at once.
    void setCutoffs (float loHz, float hiHz) noexcept;

    // Replaces each sample x by low + bandGain × band + high; removed, when given, receives
    // low + band + high − x.
    void process (float* samples, int count, float bandGain, float* removed) noexcept;

    // Two channels' crossovers at once in four SIMD lanes, two sections for both channels at a
    // time: the same arithmetic lane by lane, so the same output as each channel's process.
    static void processPair (Crossover& left, Crossover& right, float* leftSamples, float* rightSamples, int count,
                             float bandGain, float* leftRemoved, float* rightRemoved) noexcept;

private:
    // The crossover's arithmetic on a float or on a SIMD register of them.
    template <typename Value>
    struct Filters : LinkwitzRiley<Value>
    {
        using Base = LinkwitzRiley<Value>;
        using typename Base::Edge;
        using typename Base::State;

        enum
        {
            firstLo,
            secondLoLow,
            secondLoHigh,
            allHi,
            firstHi,
            secondHiLow,
            secondHiHigh,
            numStates
        };
        using States = std::array<State, numStates>;

        static Value process (Value x, Value bandGain, Value& removed, States& s, const Edge& lo,
                              const Edge& hi) noexcept
        {
            const auto atLo = Base::section (x, s[firstLo], lo);
            const auto lowPass = Base::section (atLo.low, s[secondLoLow], lo).low;
            const auto allPass = Base::section (lowPass, s[allHi], hi);
            const auto low = allPass.low - hi.r2 * allPass.band + allPass.high;
            const auto mid = Base::section (atLo.high, s[secondLoHigh], lo).high;
            const auto atHi = Base::section (mid, s[firstHi], hi);
            const auto band = Base::section (atHi.low, s[secondHiLow], hi).low;
            const auto high = Base::section (atHi.high, s[secondHiHigh], hi).high;
            removed = low + band + high - x;
            return low + bandGain * band + high;
        }
    };
    using Scalar = Filters<float>;

    // Gliding edges' coefficients are worked out this many samples at a time.
    static constexpr int glideRun = 48;

    CutoffGlide lo, hi;
    Scalar::States states{};
};
} // namespace wispel::engine
