#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace wispel::bench
{
// Two seconds of a voice-like tone pair with a burst of noise every 400 ms, so a benchmark runs
// through every path of the detection and the reduction.
inline std::vector<float> voiceWithBursts (double sampleRate, double burstLevel)
{
    std::vector<float> signal ((size_t)sampleRate * 2);
    juce::Random random (7);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const auto t = (double)i / sampleRate;
        auto v = 0.2 * std::sin (juce::MathConstants<double>::twoPi * 170.0 * t) +
                 0.1 * std::sin (juce::MathConstants<double>::twoPi * 510.0 * t);
        if (std::fmod (t, 0.4) < 0.08)
            v += burstLevel * (random.nextFloat() * 2.0f - 1.0f);
        signal[i] = (float)v;
    }
    return signal;
}
} // namespace wispel::bench
