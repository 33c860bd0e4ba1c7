#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace wispel::engine
{
// One channel's three-band Linkwitz-Riley crossover for the Live path: low = all-pass at the high
// edge of the low-pass at the low edge, mid = high-pass at the low edge, band and high = low-pass
// and high-pass of mid at the high edge. Each filter has the topology and the arithmetic of
// juce::dsp::LinkwitzRileyFilter, so the output is that of five such filters bit for bit; the
// low-pass and high-pass at one edge see the same input, so they share their first section.
// Audio thread only; allocates nothing.
class Crossover
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    // Retunes only when an edge moved.
    void setCutoffs (float loHz, float hiHz) noexcept;

    // Replaces each sample x by low + bandGain × band + high; removed, when given, receives
    // low + band + high − x.
    void process (float* samples, int count, float bandGain, float* removed) noexcept;

    // Two channels' crossovers at once in four SIMD lanes, two sections for both channels at a
    // time: the same arithmetic lane by lane, so the same output as each channel's process.
    static void processPair (Crossover& left, Crossover& right, float* leftSamples, float* rightSamples, int count,
                             float bandGain, float* leftRemoved, float* rightRemoved) noexcept;

private:
    // The filters' arithmetic on a float or on a SIMD register of them.
    template <typename Value>
    struct Filters
    {
        // One edge's coefficients.
        struct Edge
        {
            Value g, r2, h;
        };

        // One two-pole state-variable section's state.
        struct State
        {
            Value s1, s2;
        };

        struct Outputs
        {
            Value high, band, low;
        };

        static Outputs section (Value x, State& s, const Edge& e) noexcept
        {
            const auto yH = (x - (e.r2 + e.g) * s.s1 - s.s2) * e.h;
            const auto yB = e.g * yH + s.s1;
            s.s1 = e.g * yH + yB;
            const auto yL = e.g * yB + s.s2;
            s.s2 = e.g * yB + yL;
            return {yH, yB, yL};
        }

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
            const auto atLo = section (x, s[firstLo], lo);
            const auto lowPass = section (atLo.low, s[secondLoLow], lo).low;
            const auto allPass = section (lowPass, s[allHi], hi);
            const auto low = allPass.low - hi.r2 * allPass.band + allPass.high;
            const auto mid = section (atLo.high, s[secondLoHigh], lo).high;
            const auto atHi = section (mid, s[firstHi], hi);
            const auto band = section (atHi.low, s[secondHiLow], hi).low;
            const auto high = section (atHi.high, s[secondHiHigh], hi).high;
            removed = low + band + high - x;
            return low + bandGain * band + high;
        }
    };
    using Scalar = Filters<float>;

    struct Tuning
    {
        Scalar::Edge edge{0.0f, 0.0f, 0.0f};
        float cutoffHz = -1.0f;

        void tune (float hz, double sampleRate) noexcept;
    };

    double rate = 48000.0;
    Tuning lo, hi;
    Scalar::States states{};
};
} // namespace wispel::engine
