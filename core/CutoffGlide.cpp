/*
 * Glides a filter's cutoff to each new target by averaging its logarithm twice and moving the
 * coefficients on between the averaged points. setTarget starts or redirects a glide, and fill
 * runs it, calling step at each step boundary and jump once both averages have settled. The first
 * target after prepare or reset skips the glide, until a fill has run.
 */
#include "core/CutoffGlide.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace wispel::engine
{
namespace
{
    constexpr double stepSeconds = 1.0 / 3000.0;

    float gainOf (double hz, double sampleRate) noexcept
    {
        return (float)std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
    }

    float hOf (float g, float r2) noexcept
    {
        return (float)(1.0 / (1.0 + r2 * g + g * g));
    }
} // namespace

CutoffGlide::Edge CutoffGlide::tuned (float hz, double sampleRate) noexcept
{
    const auto g = gainOf (hz, sampleRate);
    const auto r2 = (float)std::sqrt (2.0);
    return {g, r2, hOf (g, r2)};
}

void CutoffGlide::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    // 48000 Hz gives 16 samples and 44100 Hz gives 15, from 14.7. At least 1 keeps stepScale
    // finite.
    stepLength = std::max (1, (int)std::lround (stepSeconds * sampleRate));
    stepScale = 1.0f / (float)stepLength;
    // No real cutoff equals -1, so the next setTarget counts as a change.
    targetHz = -1.0f;
    gliding = false;
    jumpNext = true;
}

void CutoffGlide::reset() noexcept
{
    jumpNext = true;
    if (targetHz > 0.0f)
        jump();
}

void CutoffGlide::setTarget (float hz) noexcept
{
    if (hz == targetHz)
        return;
    targetHz = hz;
    targetLog = std::log2 ((double)hz);
    if (jumpNext)
    {
        jump();
        return;
    }

    // During a glide only the count restarts; both means keep their history, so the cutoff turns
    // towards the new target without a jump.
    stepsSinceChange = 0;
    settled = false;
    if (!gliding)
    {
        // Both means start out holding the cutoff in use.
        first.fill (position);
        second.fill (position);
        firstSum = firstSteps * position;
        secondSum = secondSteps * position;
        gFrom = current.g;
        phase = 0;
        gliding = true;
    }
}

void CutoffGlide::jump() noexcept
{
    current = tuned (targetHz, rate);
    position = targetLog;
    gliding = settled = false;
}

void CutoffGlide::fill (Edge* edges, int count) noexcept
{
    jumpNext = false;
    int done = 0;
    while (done < count && gliding)
    {
        if (phase == 0)
            step();
        // g linearly to the step's end; h worked out for each g, as a linear h strays by up to a
        // part in a thousand near the top of the spectrum.
        const auto n = std::min (count - done, stepLength - phase);
        const auto r2 = current.r2;
        for (int i = 1; i <= n; ++i)
        {
            const auto g = gFrom + (gTo - gFrom) * ((float)(phase + i) * stepScale);
            edges[done + i - 1] = {g, r2, hOf (g, r2)};
        }
        done += n;
        phase += n;
        // next passes current itself as edges, so r2 is read before the loop writes to it.
        current = edges[done - 1];
        if (phase == stepLength)
        {
            phase = 0;
            gFrom = gTo;
            if (settled)
                jump();
        }
    }
    std::fill (edges + done, edges + count, current);
}

void CutoffGlide::step() noexcept
{
    // Swaps the oldest value for the newest, so a step costs the same whatever the mean's length.
    // Refilling at each glide's start clears the rounding error gathered here.
    firstSum += targetLog - first[(size_t)firstSlot];
    first[(size_t)firstSlot] = targetLog;
    firstSlot = (firstSlot + 1) % firstSteps;
    const auto mean = firstSum / firstSteps;
    secondSum += mean - second[(size_t)secondSlot];
    second[(size_t)secondSlot] = mean;
    secondSlot = (secondSlot + 1) % secondSteps;
    position = secondSum / secondSteps;

    // Both means hold nothing but the target from this step on.
    settled = ++stepsSinceChange >= firstSteps + secondSteps - 1;
    gTo = settled ? tuned (targetHz, rate).g : gainOf (std::exp2 (position), rate);
}
} // namespace wispel::engine
