#pragma once

#include <cstddef>
#include <vector>

namespace wispel::test
{
// Material a strict host throws at a plug-in, 30 ms of each: silence, full-scale noise, DC of both
// signs, and full-scale sines at 20 Hz, at the default band's edges and just below Nyquist.
std::vector<float> hardSignals (double sampleRate);

// Index of the first sample that is not finite, is subnormal or lies beyond ±limit; -1 when none.
long firstBadSample (const std::vector<float>& x, float limit);

// The largest change from one sample to the next in [from, to).
float largestStep (const std::vector<float>& x, std::size_t from = 0, std::size_t to = (std::size_t)-1);

// The largest difference between a and b over their common length from `from` on; infinite where
// either is NaN.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b, std::size_t from = 0);

// Energy between loHz and hiHz of the Hann-windowed 2048 samples of x from `from` on.
double bandEnergy (const std::vector<float>& x, std::size_t from, double sampleRate, double loHz, double hiHz);

// x delayed by the given number of samples, zeros in front, same length.
std::vector<float> delayed (const std::vector<float>& x, int samples);
} // namespace wispel::test
