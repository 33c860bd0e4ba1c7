#pragma once

#include <juce_core/juce_core.h>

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

    // Returns low + bandGain × band + high; removed receives low + band + high − x.
    float process (float x, float bandGain, float& removed) noexcept
    {
        const auto atLo = lo.section (x, firstLo);
        const auto low = hi.allPass (lo.section (atLo.low, secondLoLow).low, allHi);
        const auto mid = lo.section (atLo.high, secondLoHigh).high;
        const auto atHi = hi.section (mid, firstHi);
        const auto band = hi.section (atHi.low, secondHiLow).low;
        const auto high = hi.section (atHi.high, secondHiHigh).high;
        removed = low + band + high - x;
        return low + bandGain * band + high;
    }

private:
    struct State
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    struct Outputs
    {
        float high, band, low;
    };

    // The coefficients of one edge and its two-pole state-variable section.
    struct Edge
    {
        float g = 0.0f, r2 = 0.0f, h = 0.0f;
        float cutoffHz = -1.0f;

        void tune (float hz, double sampleRate) noexcept;

        Outputs section (float x, State& s) const noexcept
        {
            const auto yH = (x - (r2 + g) * s.s1 - s.s2) * h;
            const auto yB = g * yH + s.s1;
            s.s1 = g * yH + yB;
            const auto yL = g * yB + s.s2;
            s.s2 = g * yB + yL;
            return {yH, yB, yL};
        }

        float allPass (float x, State& s) const noexcept
        {
            const auto y = section (x, s);
            return y.low - r2 * y.band + y.high;
        }
    };

    double rate = 48000.0;
    Edge lo, hi;
    State firstLo, secondLoLow, secondLoHigh, allHi, firstHi, secondHiLow, secondHiHigh;
};
} // namespace wispel::engine
