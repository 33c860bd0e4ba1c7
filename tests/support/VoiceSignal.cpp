/*
 * Builds repeatable test audio in two layers, a voiced tone and bursts of noise. makeVoice returns
 * the tone, regularBursts lays out a schedule, and addBursts mixes scheduled bursts into a signal
 * in place. No state outlives a call, so the same arguments and seed give the same samples.
 */
#include "tests/support/VoiceSignal.h"

#include <juce_dsp/juce_dsp.h>

namespace wispel::test
{
namespace
{
    constexpr float voiceLevel = 0.1f; // first harmonic's amplitude, about -20 dBFS
    constexpr float essLevel = 0.2f;   // noise RMS before the burst gain
} // namespace

std::vector<float> makeVoice (double sampleRate, int numSamples, float gain)
{
    std::vector<float> out ((size_t)numSamples, 0.0f);
    double phase = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        const auto f0 = 170.0 + 8.0 * std::sin (juce::MathConstants<double>::twoPi * 5.0 * t);
        // The phase is summed sample by sample because f0 changes; computing it as f0 times t
        // would turn the vibrato into growing pitch swings.
        phase += juce::MathConstants<double>::twoPi * f0 / sampleRate;
        double sum = 0.0;
        // The count rests on the nominal 170 Hz, not on f0, so it stays at 17 harmonics (17 * 170
        // = 2890) and none drops in or out with the vibrato.
        for (int h = 1; h * 170.0 <= 3000.0; ++h)
            sum += std::sin (h * phase + 0.7 * h) / h;
        out[(size_t)i] = (float)(gain * voiceLevel * sum);
    }
    return out;
}

void addBursts (std::vector<float>& signal, double sampleRate, const std::vector<Burst>& bursts, std::uint32_t seed)
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    // Fourth-order Butterworth edges: two biquads per edge.
    std::array<Filter, 4> filters{Filter (Coefficients::makeHighPass (sampleRate, 4000.0f, 0.5412f)),
                                  Filter (Coefficients::makeHighPass (sampleRate, 4000.0f, 1.3066f)),
                                  Filter (Coefficients::makeLowPass (sampleRate, 11000.0f, 0.5412f)),
                                  Filter (Coefficients::makeLowPass (sampleRate, 11000.0f, 1.3066f))};
    juce::Random random ((juce::int64)seed);
    // Noise is made for the whole signal, so a burst's samples depend on its place and the seed,
    // not on which other bursts are listed.
    std::vector<float> noise (signal.size());
    for (auto& n : noise)
    {
        auto x = (random.nextFloat() * 2.0f - 1.0f) * std::sqrt (3.0f); // unit RMS
        for (auto& f : filters)
            x = f.processSample (x);
        n = x;
    }
    // The band keeps 7/24 of white noise's power; bring the burst back to essLevel RMS.
    const auto norm = essLevel / std::sqrt (7000.0f / (float)(sampleRate / 2.0));

    for (const auto& b : bursts)
    {
        const auto first = (int)std::lround (b.startSeconds * sampleRate);
        const auto length = (int)std::lround (b.lengthSeconds * sampleRate);
        // At least one sample, since the ramp below divides by it.
        const auto edge = std::max (1, (int)std::lround (b.edgeSeconds * sampleRate));
        for (int i = 0; i < length && first + i < (int)signal.size(); ++i)
        {
            float env = 1.0f;
            if (b.click)
                env = std::exp (-(float)(i / sampleRate) / 0.003f);
            else if (i < edge || length - 1 - i < edge)
            {
                // Distance to the nearer end, so rise and fall mirror each other: gain 0 at the
                // first and last sample, 0.5 halfway along the edge.
                const auto x = (float)std::min (i, length - 1 - i) / (float)edge;
                env = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * x);
            }
            signal[(size_t)(first + i)] += b.gain * norm * env * noise[(size_t)(first + i)];
        }
    }
}

std::vector<Burst> regularBursts (double seconds, double periodSeconds, double firstSeconds, double lengthSeconds)
{
    std::vector<Burst> out;
    // A burst that would end exactly at the end is left out. With the defaults and 1 s, bursts
    // start at 0.2 and 0.6, and the one at 1.0 no longer fits. periodSeconds must be above zero,
    // or the loop does not end once a burst fits.
    for (auto t = firstSeconds; t + lengthSeconds < seconds; t += periodSeconds)
    {
        Burst b;
        b.startSeconds = t;
        b.lengthSeconds = lengthSeconds;
        out.push_back (b);
    }
    return out;
}
} // namespace wispel::test
