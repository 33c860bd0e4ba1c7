#pragma once

namespace wispel::engine
{
// The two-pole state-variable section of juce::dsp::LinkwitzRileyFilter, in its very arithmetic, on
// a float or on a SIMD register of them: two sections in a row are one of its low-pass or high-pass
// filters, and low - r2 × band + high of one section is its all-pass.
template <typename Value>
struct LinkwitzRiley
{
    // One cutoff's coefficients.
    struct Edge
    {
        Value g, r2, h;
    };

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
};
} // namespace wispel::engine
