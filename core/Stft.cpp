#include "core/Stft.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace wispel::engine
{
Stft::Stft()
{
    // The squared window overlaps to 2 at a quarter-frame hop, and the inverse transform gains
    // fftSize: both powers of two, so folding them into the window changes no bit of the output.
    for (int n = 0; n < frameSize; ++n)
    {
        window[(size_t)n] = (float)std::sqrt (
            std::max (0.0, 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / frameSize)));
        synthesis[(size_t)n] = window[(size_t)n] * (0.5f / (float)fftSize);
    }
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
    // In runs that end where a frame fills: the frame's hop joins the ring before the run's output
    // is read, which the ring has room for (it never holds more than one hop and a run).
    while (count > 0)
    {
        const auto n = std::min (count, frameSize - fifoCount);
        std::copy (samples, samples + n, fifo.begin() + fifoCount);
        fifoCount += n;
        if (fifoCount == frameSize)
            processFrame();

        const auto played = std::min (n, available);
        for (int done = 0; done < played;)
        {
            const auto part = std::min (played - done, ringSize - readIndex);
            std::copy (ring.begin() + readIndex, ring.begin() + readIndex + part, samples + done);
            readIndex = (readIndex + part) % ringSize;
            done += part;
        }
        available -= played;
        std::fill (samples + played, samples + n, 0.0f);

        samples += n;
        count -= n;
    }
}

void Stft::processFrame() noexcept
{
    // The transform's input past frameSize stays zero: only the frame is ever written.
    // A loop the compiler inlines and vectorizes; JUCE's is a call for 192 products.
    std::transform (fifo.begin(), fifo.end(), window.begin(), fft.input(), std::multiplies<>());

    if (framesPassUnchanged)
    {
        // A product by a power of two: exact.
        const auto* frame = fft.input();
        for (int n = 0; n < frameSize; ++n)
            overlap[(size_t)n] += ((float)fftSize * frame[n]) * synthesis[(size_t)n];
    }
    else
    {
        fft.forward();
        if (onFrame)
            onFrame (fft.spectrum());
        fft.inverse();

        const auto* frame = fft.output();
        for (int n = 0; n < frameSize; ++n)
            overlap[(size_t)n] += frame[n] * synthesis[(size_t)n];
    }

    // The finished hop goes into the ring, in two parts where it wraps.
    const auto first = std::min (hopSize, ringSize - writeIndex);
    std::copy (overlap.begin(), overlap.begin() + first, ring.begin() + writeIndex);
    std::copy (overlap.begin() + first, overlap.begin() + hopSize, ring.begin());
    writeIndex = (writeIndex + hopSize) % ringSize;
    available += hopSize;

    std::copy (overlap.begin() + hopSize, overlap.end(), overlap.begin());
    std::fill (overlap.end() - hopSize, overlap.end(), 0.0f);
    std::copy (fifo.begin() + hopSize, fifo.end(), fifo.begin());
    fifoCount = frameSize - hopSize;
}
} // namespace wispel::engine
