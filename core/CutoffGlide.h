#pragma once

#include "core/LinkwitzRiley.h"

#include <array>

namespace wispel::engine
{
// One edge of a Linkwitz-Riley filter, or the Live shelf's corner, whose cutoff glides to each new
// value instead of jumping, as a host's stepped automation or a quick drag of a band edge would have
// it. The cutoff's logarithm goes through two running means, of 15 and 5 ms, taken every step of a
// third of a millisecond: a glide starts and ends gently, lasts 20 ms, holds its top speed for a
// while (which keeps that speed low) and follows a new value from wherever it is. Between steps the
// coefficients move on linearly, so they change a little every sample instead of in steps. Where the
// cutoff holds still, they are exactly those JUCE's filter tunes to it. Allocates nothing.
class CutoffGlide
{
public:
    using Edge = LinkwitzRiley<float>::Edge;

    // As juce::dsp::LinkwitzRileyFilter computes them, types included.
    static Edge tuned (float hz, double sampleRate) noexcept;

    void prepare (double sampleRate) noexcept;
    // Ends a glide at its target; the next new cutoff is taken at once, as after prepare, until a
    // sample has run.
    void reset() noexcept;
    void setTarget (float hz) noexcept;

    bool isStill() const noexcept { return !gliding; }
    // The coefficients in use.
    const Edge& edge() const noexcept { return current; }
    // The coefficients of the next count samples, which a glide moves on past.
    void fill (Edge* edges, int count) noexcept;
    // The next sample's coefficients.
    const Edge& next() noexcept
    {
        fill (&current, 1);
        return current;
    }

private:
    // The two means' lengths in steps.
    static constexpr int firstSteps = 45, secondSteps = 15;

    void jump() noexcept;
    void step() noexcept;

    double rate = 48000.0;
    int stepLength = 16;
    float stepScale = 1.0f / 16.0f;
    float targetHz = -1.0f;
    double targetLog = 0.0, position = 0.0; // log2 of the target and of the cutoff at the last step
    Edge current{0.0f, 0.0f, 0.0f};
    bool gliding = false, jumpNext = true, settled = false;
    int phase = 0, stepsSinceChange = 0, firstSlot = 0, secondSlot = 0;
    float gFrom = 0.0f, gTo = 0.0f;
    std::array<double, firstSteps> first{};
    std::array<double, secondSteps> second{};
    double firstSum = 0.0, secondSum = 0.0;
};
} // namespace wispel::engine
