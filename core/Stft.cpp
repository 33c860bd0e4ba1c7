#include "core/Stft.h"

#include <algorithm>
#include <cmath>

namespace wispel::engine
{
Stft::Stft()
{
    for (int n = 0; n < frameSize; ++n)
        window[(size_t)n] = (float)std::sqrt (
            std::max (0.0, 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / frameSize)));
    reset();
}

void Stft::reset() noexcept
{
    fifo.fill (0.0f);
    overlap.fill (0.0f);
    ring.fill (0.0f);
    fifoCount = frameSize - hopSize;
    readIndex = 0;
    writeIndex = hopSize - 1;
    available = hopSize - 1;
}

void Stft::process (float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        fifo[(size_t)fifoCount++] = samples[i];
        if (fifoCount == frameSize)
            processFrame();

        if (available > 0)
        {
            samples[i] = ring[(size_t)readIndex];
            readIndex = (readIndex + 1) % ringSize;
            --available;
        }
        else
        {
            samples[i] = 0.0f;
        }
    }
}

void Stft::processFrame() noexcept
{
    juce::FloatVectorOperations::multiply (spectrum.data(), fifo.data(), window.data(), frameSize);
    std::fill (spectrum.begin() + frameSize, spectrum.end(), 0.0f);

    fft.performRealOnlyForwardTransform (spectrum.data());
    if (onFrame)
        onFrame (spectrum.data());
    fft.performRealOnlyInverseTransform (spectrum.data());

    // The squared window overlaps to 2 at a quarter-frame hop, hence the 0.5.
    for (int n = 0; n < frameSize; ++n)
        overlap[(size_t)n] += spectrum[(size_t)n] * window[(size_t)n] * 0.5f;

    for (int n = 0; n < hopSize; ++n)
        ring[(size_t)((writeIndex + n) % ringSize)] = overlap[(size_t)n];
    writeIndex = (writeIndex + hopSize) % ringSize;
    available += hopSize;

    std::copy (overlap.begin() + hopSize, overlap.end(), overlap.begin());
    std::fill (overlap.end() - hopSize, overlap.end(), 0.0f);
    std::copy (fifo.begin() + hopSize, fifo.end(), fifo.begin());
    fifoCount = frameSize - hopSize;
}
} // namespace wispel::engine
