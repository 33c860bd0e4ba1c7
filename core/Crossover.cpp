#include "core/Crossover.h"

#include <cmath>

namespace wispel::engine
{
void Crossover::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    lo.cutoffHz = hi.cutoffHz = -1.0f; // retune at the next setCutoffs
    reset();
}

void Crossover::reset() noexcept
{
    states = {};
}

void Crossover::setCutoffs (float loHz, float hiHz) noexcept
{
    if (loHz != lo.cutoffHz)
        lo.tune (loHz, rate);
    if (hiHz != hi.cutoffHz)
        hi.tune (hiHz, rate);
}

void Crossover::Tuning::tune (float hz, double sampleRate) noexcept
{
    // As juce::dsp::LinkwitzRileyFilter computes them, types included.
    cutoffHz = hz;
    const auto g = (float)std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
    const auto r2 = (float)std::sqrt (2.0);
    edge = {g, r2, (float)(1.0 / (1.0 + r2 * g + g * g))};
}

void Crossover::process (float* samples, int count, float bandGain, float* removed) noexcept
{
    float r = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        samples[i] = Scalar::process (samples[i], bandGain, r, states, lo.edge, hi.edge);
        if (removed != nullptr)
            removed[i] = r;
    }
}

void Crossover::processPair (Crossover& left, Crossover& right, float* leftSamples, float* rightSamples, int count,
                             float bandGain, float* leftRemoved, float* rightRemoved) noexcept
{
    using Register = juce::dsp::SIMDRegister<float>;
    using Lanes = Filters<Register>;
    constexpr auto lanes = Register::SIMDNumElements;
    static_assert (lanes >= 2);
    using Values = std::array<float, lanes>;

    // The two channels in lanes 0 and 1, through aligned arrays.
    const auto pack = [] (float a, float b)
    {
        alignas (Register::SIMDRegisterSize) Values v{};
        v[0] = a;
        v[1] = b;
        return Register::fromRawArray (v.data());
    };
    const auto edge = [&pack] (const Scalar::Edge& a, const Scalar::Edge& b) {
        return Lanes::Edge{pack (a.g, b.g), pack (a.r2, b.r2), pack (a.h, b.h)};
    };

    const auto lo = edge (left.lo.edge, right.lo.edge), hi = edge (left.hi.edge, right.hi.edge);
    Lanes::States states;
    for (size_t s = 0; s < states.size(); ++s)
        states[s] = {pack (left.states[s].s1, right.states[s].s1), pack (left.states[s].s2, right.states[s].s2)};
    const auto gain = Register::expand (bandGain);

    constexpr int part = 64;
    alignas (Register::SIMDRegisterSize) std::array<Values, part> x, removed;
    for (int from = 0; from < count; from += part)
    {
        const auto n = std::min (part, count - from);
        for (int i = 0; i < n; ++i)
            x[(size_t)i] = {leftSamples[from + i], rightSamples[from + i]};
        for (int i = 0; i < n; ++i)
        {
            Register r;
            Lanes::process (Register::fromRawArray (x[(size_t)i].data()), gain, r, states, lo, hi)
                .copyToRawArray (x[(size_t)i].data());
            r.copyToRawArray (removed[(size_t)i].data());
        }
        for (int i = 0; i < n; ++i)
        {
            leftSamples[from + i] = x[(size_t)i][0];
            rightSamples[from + i] = x[(size_t)i][1];
        }
        for (auto [out, lane] : {std::pair (leftRemoved, 0), {rightRemoved, 1}})
            if (out != nullptr)
                for (int i = 0; i < n; ++i)
                    out[from + i] = removed[(size_t)i][(size_t)lane];
    }

    alignas (Register::SIMDRegisterSize) Values v;
    for (size_t s = 0; s < states.size(); ++s)
    {
        states[s].s1.copyToRawArray (v.data());
        left.states[s].s1 = v[0];
        right.states[s].s1 = v[1];
        states[s].s2.copyToRawArray (v.data());
        left.states[s].s2 = v[0];
        right.states[s].s2 = v[1];
    }
}
} // namespace wispel::engine
