#pragma once

#include <cstdint>
#include <vector>

namespace wispel::test
{
// Test material that sounds like a voice: a voiced harmonic series (about 170 Hz with a slow
// vibrato, harmonics up to 3 kHz falling off like a vowel) and sibilant bursts of noise band-passed
// to 4-11 kHz, placed by the caller.
struct Burst
{
    double startSeconds = 0.0;
    double lengthSeconds = 0.08;
    float gain = 1.0f;          // relative to the default ess level
    double edgeSeconds = 0.015; // raised-cosine rise and fall
    bool click = false;         // instant onset with a 3 ms decay instead of smooth edges
};

std::vector<float> makeVoice (double sampleRate, int numSamples, float gain = 1.0f);

// Adds the bursts to signal, all cut from one stream of band-passed noise.
void addBursts (std::vector<float>& signal, double sampleRate, const std::vector<Burst>& bursts,
                std::uint32_t seed = 1);

// A burst every periodSeconds, the first at firstSeconds, as long as they fit in the signal.
std::vector<Burst> regularBursts (double seconds, double periodSeconds = 0.4, double firstSeconds = 0.2,
                                  double lengthSeconds = 0.08);
} // namespace wispel::test
