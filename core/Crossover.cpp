#include "core/Crossover.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace wispel::engine
{
void Crossover::prepare (double sampleRate) noexcept
{
    lo.prepare (sampleRate);
    hi.prepare (sampleRate);
    states = {};
}

void Crossover::reset() noexcept
{
    states = {};
    lo.reset();
    hi.reset();
}

void Crossover::setCutoffs (float loHz, float hiHz) noexcept
{
    lo.setTarget (loHz);
    hi.setTarget (hiHz);
}

void Crossover::process (float* samples, int count, float bandGain, float* removed) noexcept
{
    EdgeRuns<2, glideRun> runs;
    for (int done = 0; done < count;)
    {
        const auto n = std::min (count - done, glideRun);
        startEdgeRuns (runs, {&lo, &hi}, n);
        runs.play (
            [&, at = samples + done, removedAt = removed != nullptr ? removed + done : nullptr] (auto edgesAt)
            {
                float r = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    const auto edges = edgesAt (i);
                    at[i] = Scalar::process (at[i], bandGain, r, states, edges[0], edges[1]);
                    if (removedAt != nullptr)
                        removedAt[i] = r;
                }
            });
        done += n;
    }
}

void Crossover::processPair (Crossover& left, Crossover& right, float* leftSamples, float* rightSamples, int count,
                             float bandGain, float* leftRemoved, float* rightRemoved) noexcept
{
    // Four lanes: left and right in lanes 0 and 1, and again in lanes 2 and 3. The seven sections
    // run in four steps, each step two sections of one edge side by side, where a section's input
    // is ready once the step before it has run. Lane shuffles need the compiler's vector type,
    // which has the arithmetic operators too.
    using Quad = float __attribute__ ((vector_size (4 * sizeof (float))));
    using Lanes = Filters<Quad>;
    // Lanes 0 and 1 of a with lanes 2 and 3 of b, and lanes 2 and 3 of a with those of b.
    const auto lowerOf = [] (Quad a, Quad b) { return Quad (__builtin_shufflevector (a, b, 0, 1, 6, 7)); };
    const auto upperOf = [] (Quad a, Quad b) { return Quad (__builtin_shufflevector (a, b, 2, 3, 6, 7)); };
    const auto edge = [] (const Scalar::Edge& l, const Scalar::Edge& r) {
        return Lanes::Edge{Quad{l.g, r.g, l.g, r.g}, Quad{l.r2, r.r2, l.r2, r.r2}, Quad{l.h, r.h, l.h, r.h}};
    };

    // The sections of each step in lanes 0 and 1 and in lanes 2 and 3; the first step has one.
    constexpr std::array<std::pair<int, int>, 4> steps{{{Scalar::firstLo, Scalar::firstLo},
                                                        {Scalar::secondLoLow, Scalar::secondLoHigh},
                                                        {Scalar::allHi, Scalar::firstHi},
                                                        {Scalar::secondHiLow, Scalar::secondHiHigh}}};
    std::array<Lanes::State, steps.size()> states;
    for (size_t step = 0; step < steps.size(); ++step)
    {
        const auto& l = left.states;
        const auto& r = right.states;
        const auto [a, b] = steps[step];
        states[step] = {Quad{l[(size_t)a].s1, r[(size_t)a].s1, l[(size_t)b].s1, r[(size_t)b].s1},
                        Quad{l[(size_t)a].s2, r[(size_t)a].s2, l[(size_t)b].s2, r[(size_t)b].s2}};
    }
    const auto gain = Quad{bandGain, bandGain, bandGain, bandGain};

    const auto processSample = [&] (int i, const Lanes::Edge& lo, const Lanes::Edge& hi)
    {
        const auto x = Quad{leftSamples[i], rightSamples[i], leftSamples[i], rightSamples[i]};
        const auto atLo = Lanes::section (x, states[0], lo);
        // Low-pass of the low-pass, and mid, at the low edge.
        const auto second = Lanes::section (lowerOf (atLo.low, atLo.high), states[1], lo);
        // The all-pass of the low band, and the mid at the high edge.
        const auto third = Lanes::section (lowerOf (second.low, second.high), states[2], hi);
        // Band and high.
        const auto fourth = Lanes::section (upperOf (third.low, third.high), states[3], hi);

        const auto low = third.low - hi.r2 * third.band + third.high;
        const auto band = fourth.low;
        const auto high = upperOf (fourth.high, fourth.high);
        const auto removed = low + band + high - x;
        const auto out = low + gain * band + high;
        leftSamples[i] = out[0];
        rightSamples[i] = out[1];
        if (leftRemoved != nullptr)
            leftRemoved[i] = removed[0];
        if (rightRemoved != nullptr)
            rightRemoved[i] = removed[1];
    };

    // Both channels' low edges, then their high edges.
    EdgeRuns<4, glideRun> runs;
    for (int done = 0; done < count;)
    {
        const auto n = std::min (count - done, glideRun);
        startEdgeRuns (runs, {&left.lo, &right.lo, &left.hi, &right.hi}, n);
        runs.play (
            [&] (auto edgesAt)
            {
                for (int i = 0; i < n; ++i)
                {
                    const auto e = edgesAt (i);
                    processSample (done + i, edge (e[0], e[1]), edge (e[2], e[3]));
                }
            });
        done += n;
    }

    for (size_t step = 0; step < steps.size(); ++step)
    {
        const auto [a, b] = steps[step];
        for (auto [crossover, lane] : {std::pair (&left, 0), {&right, 1}})
        {
            crossover->states[(size_t)a] = {states[step].s1[lane], states[step].s2[lane]};
            crossover->states[(size_t)b] = {states[step].s1[lane + 2], states[step].s2[lane + 2]};
        }
    }
}
} // namespace wispel::engine
