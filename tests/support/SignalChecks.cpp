/*
 * Makes test signals and measures processed ones: validity, jumps, differences and energy in a
 * band. The functions keep no state between calls, and the comparisons stop at the end of the
 * shorter signal.
 */
#include "tests/support/SignalChecks.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace wispel::test
{
std::vector<float> hardSignals (double sampleRate)
{
    // Each of the ten sections lasts 30 ms, 1440 samples at 48 kHz, and restarts its time at zero.
    // The jumps between silence, full level and noise are part of the test.
    const auto part = (size_t)(0.03 * sampleRate);
    std::vector<float> out;
    // A fixed seed gives the same noise on every run.
    juce::Random random (7);
    const auto add = [&] (auto sample)
    {
        for (size_t i = 0; i < part; ++i)
            out.push_back (sample ((double)i / sampleRate));
    };
    const auto sine = [] (double hz)
    { return [hz] (double t) { return (float)std::sin (juce::MathConstants<double>::twoPi * hz * t); }; };

    add ([] (double) { return 0.0f; });
    add ([&] (double) { return random.nextFloat() * 2.0f - 1.0f; });
    add ([] (double) { return 1.0f; });
    add ([] (double) { return 0.0f; });
    add (sine (20.0));
    add (sine (4500.0));
    add (sine (10000.0));
    add (sine (0.49 * sampleRate));
    add ([] (double) { return -1.0f; });
    add ([] (double) { return 0.0f; });
    return out;
}

long firstBadSample (const std::vector<float>& x, float limit)
{
    // Zero passes, but a subnormal value fails even though it is far below the limit.
    for (size_t i = 0; i < x.size(); ++i)
        if (!std::isfinite (x[i]) || std::abs (x[i]) > limit || std::fpclassify (x[i]) == FP_SUBNORMAL)
            return (long)i;
    return -1;
}

float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    // Starts at 1 at the earliest so a previous sample exists; from 100, the first step measured
    // is 99 to 100.
    for (auto i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

float maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from)
{
    float d = 0.0f;
    for (auto i = from; i < std::min (a.size(), b.size()); ++i)
    {
        const auto diff = std::abs (a[i] - b[i]);
        // std::max would drop a NaN here and hide it, so it counts as an infinite difference.
        if (std::isnan (diff))
            return INFINITY;
        d = std::max (d, diff);
    }
    return d;
}

double bandEnergy (const std::vector<float>& x, std::size_t from, double sampleRate, double loHz, double hiHz)
{
    constexpr int order = 11, size = 1 << order;
    juce::dsp::FFT fft (order);
    // The transform works in place and needs twice its size; samples past the end of x stay zero.
    std::vector<float> work (2 * size, 0.0f);
    for (int i = 0; i < size && from + (std::size_t)i < x.size(); ++i)
        work[(std::size_t)i] = x[from + (std::size_t)i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float)i / size));
    fft.performFrequencyOnlyForwardTransform (work.data());
    double e = 0.0;
    // Bins are sampleRate / 2048 apart: at 48 kHz, 1000 to 2000 Hz takes bins 43 to 85, both
    // included.
    for (int k = (int)std::ceil (loHz * size / sampleRate); k <= (int)(hiHz * size / sampleRate) && k <= size / 2; ++k)
        e += (double)work[(std::size_t)k] * work[(std::size_t)k];
    return e;
}

std::vector<float> delayed (const std::vector<float>& x, int samples)
{
    // Keeps the length of x, so the start is silence and the last samples drop off.
    std::vector<float> y (x.size(), 0.0f);
    for (size_t i = (size_t)samples; i < x.size(); ++i)
        y[i] = x[i - (size_t)samples];
    return y;
}
} // namespace wispel::test
