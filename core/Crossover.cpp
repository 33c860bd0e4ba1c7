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
    for (auto* s : {&firstLo, &secondLoLow, &secondLoHigh, &allHi, &firstHi, &secondHiLow, &secondHiHigh})
        *s = {};
}

void Crossover::setCutoffs (float loHz, float hiHz) noexcept
{
    if (loHz != lo.cutoffHz)
        lo.tune (loHz, rate);
    if (hiHz != hi.cutoffHz)
        hi.tune (hiHz, rate);
}

void Crossover::Edge::tune (float hz, double sampleRate) noexcept
{
    // As juce::dsp::LinkwitzRileyFilter computes them, types included.
    cutoffHz = hz;
    g = (float)std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
    r2 = (float)std::sqrt (2.0);
    h = (float)(1.0 / (1.0 + r2 * g + g * g));
}
} // namespace wispel::engine
